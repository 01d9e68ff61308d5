// Arbitrary text as a connection string: every part's value lies inside the string, and after
// masking no password key has anything but asterisks left.

#include "platform/Db.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const ConnectionPart& part : connectionParts(text)) {
        if (part.valueStart < 0 || part.valueStart > part.valueEnd || part.valueEnd > text.size())
            std::abort();
    }
    for (const ConnectionPart& part : connectionParts(maskPassword(text))) {
        if (isPasswordKey(part.key) && part.value.count(u'*') != part.value.size())
            std::abort();
    }
    return 0;
}
