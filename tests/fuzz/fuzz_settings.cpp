// Arbitrary bytes as a profile file shared with the store's other programs: a written key reads
// back as written, and the write changes no other key of its section.

#include "platform/Settings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using platform::profile::value;
using platform::profile::withValue;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView text(data, qsizetype(size));
    const QString section = QStringLiteral("System");
    const QString written = QStringLiteral("Provider=x;Data Source=C:\\POS\\DAT; \u9580\u5e02");
    const std::optional<QByteArray> after = withValue(text, section, u"T1", written);
    if (!after)
        std::abort();
    if (value(*after, section, u"T1") != written)
        std::abort();
    for (const QStringView other : {u"T2", u"BatchCount", u""}) {
        if (value(*after, section, other) != value(text, section, other))
            std::abort();
    }
    return 0;
}
