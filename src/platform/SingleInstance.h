#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace platform {

// Holds a lock for as long as it lives; a second copy of the program fails to take it.
class SingleInstance {
public:
    explicit SingleInstance(const QString& programName);
    bool isFirst() const { return m_first; }

private:
    std::unique_ptr<QLockFile> m_lock;
    bool m_first = false;
};

} // namespace platform
