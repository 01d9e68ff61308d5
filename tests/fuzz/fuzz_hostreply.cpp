// Arbitrary bytes from a host: cut into chunks, framed at the end mark, each reply parsed and
// its text split into records, as the socket's DataArrival event does.

#include "exchange/HostProtocol.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace exchange::protocol;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the chunk length, so that cuts fall anywhere, also inside a
    // double-byte character.
    const std::size_t chunk = std::size_t(data[0] % 17) + 1;
    const QByteArrayView bytes(data + 1, qsizetype(size - 1));
    ReplyFramer framer;
    qsizetype consumed = 0;
    for (qsizetype at = 0; at < bytes.size(); at += qsizetype(chunk)) {
        framer.append(bytes.sliced(at, std::min(qsizetype(chunk), bytes.size() - at)));
        while (const std::optional<QByteArray> reply = framer.next()) {
            consumed += reply->size() + 1;
            if (reply->contains(EndMark))
                std::abort();
            const Reply parsed = parseReply(*reply);
            if (parsed.command.size() > 6 || parsed.status.size() > 2)
                std::abort();
            for (const bool keepFirst : {false, true}) {
                const Records records = splitRecords(parsed.text, keepFirst);
                if (records.columns < 1 || records.rows.size() > parsed.text.count(u';') + 1)
                    std::abort();
            }
        }
    }
    // Nothing that arrived is lost: every byte is in a reply, an end mark or still pending.
    if (consumed + framer.pending().size() != bytes.size() || framer.pending().contains(EndMark))
        std::abort();
    return 0;
}
