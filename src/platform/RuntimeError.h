#pragma once

#include <QString>
#include <exception>

namespace platform {

// A run-time error as the system's error trap sees it: a number and a description.
// Database failures carry the driver's code and text.
class RuntimeError : public std::exception {
public:
    RuntimeError(long number, QString description)
        : m_number(number)
        , m_description(std::move(description))
        , m_what(m_description.toUtf8())
    {}

    long number() const { return m_number; }
    const QString& description() const { return m_description; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    long m_number;
    QString m_description;
    QByteArray m_what;
};

// Error numbers the system raises itself (the values the original runtime used).
namespace errnum {
constexpr long InvalidProcedureCall = 5;
constexpr long SubscriptOutOfRange = 9;
constexpr long TypeMismatch = 13;
constexpr long FileNotFound = 53;
constexpr long PathNotFound = 76;
constexpr long ItemNotFound = 3265; // a field name the recordset does not have
constexpr long ProviderFailure = -2147467259;
} // namespace errnum

} // namespace platform
