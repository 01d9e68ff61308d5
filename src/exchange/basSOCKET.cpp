/*
 * Connects a HostSession to one of two host profiles and runs SELECT requests over it. profileFor
 * looks up the profile's system prefix and reads its port from the settings. ConnectProfile hands
 * the profile to the session and then calls Connect_TCPSrv, which opens the socket and waits for
 * the login reply. SelectData sends one request and loads the reply into a grid. Both clear the
 * session's shared ReplyState before they wait, so a flag left by an earlier exchange cannot end
 * the wait. Errors raised inside are caught by common::Trap and leave the result false.
 */
#include "exchange/basSOCKET.h"

#include "common/basBase.h"
#include "exchange/HostProtocol.h"
#include "exchange/HostSession.h"
#include "platform/FlexGrid.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"

namespace exchange {

int wait::longSteps(int waitFactor)
{
    // With a wait factor of 3 this gives 30 steps, which is 3 s at ShortStepMs.
    return waitFactor * 10;
}

namespace basSOCKET {

namespace {

// Raised with the text "Invalid property value" when the port parses but lies outside 0–65535.
constexpr long InvalidPropertyValue = 380;

struct Profile {
    const QString& prefix;
    const char16_t* portKey;
    const char16_t* defaultPort;
};

// The port as the socket takes it: a whole number the text reads as, within the port range.
quint16 portNumber(const QString& port)
{
    // Leading and trailing blanks are trimmed first, so " 3504 " gives 3504. Text that is not a
    // whole number raises TypeMismatch, and "70000" parses but fails the range check.
    bool ok = false;
    const int number = port.trimmed().toInt(&ok);
    if (!ok)
        common::Raise(platform::errnum::TypeMismatch, QStringLiteral("Type mismatch"));
    if (number < 0 || number > 65535)
        common::Raise(InvalidPropertyValue, QStringLiteral("Invalid property value"));
    return quint16(number);
}

} // namespace

bool profileFor(int index, QString& systemPrefix, QString& port)
{
    // Indexed by JvxProfile (0) and Ru35Profile (1). The range check below keeps any other index
    // out of the array.
    static const Profile profiles[] = {
        {protocol::JvxPrefix, u"JVXHostPort", u"3504"},
        {protocol::Ru35Prefix, u"RU35HostPort", u"3501"},
    };
    if (index < JvxProfile || index > Ru35Profile)
        return false;
    const Profile& profile = profiles[index];
    systemPrefix = profile.prefix;
    // The port is read from section "RU35" under the program's name. For example, index 1 with no
    // such setting gives "3501".
    port =
        platform::Settings::get(QStringLiteral("RU35"), platform::programName(),
                                QString::fromUtf16(profile.portKey), QString::fromUtf16(profile.defaultPort));
    return true;
}

bool ConnectProfile(HostSession& socket, int index, const QString& address, const QString& password)
{
    QString systemPrefix;
    QString port;
    if (!profileFor(index, systemPrefix, port))
        return false;
    // The profile is set before the connection opens because the session sends its login, with
    // this password, once the connection is open.
    socket.setProfile(systemPrefix, port, password);
    return Connect_TCPSrv(address, port, password, socket);
}

bool Connect_TCPSrv(const QString& host, const QString& port, const QString& /*password*/,
                    HostSession& socket)
{
    bool result = false;
    common::Trap(QStringLiteral("basSOCKET_Connect_TCPSrv"), [&] {
        ReplyState& state = socket.state();
        const quint16 portValue = portNumber(port);
        // These are cleared so that a login flag or reply left from an earlier connection cannot
        // count as this login's answer.
        state.loggedIn = false;
        state.replyStatus.clear();
        state.replyText.clear();
        socket.open(host, portValue);
        state.replyStatus.clear();
        // Any reply ends the wait: a refused login must not keep the clerk waiting.
        socket.waitUntil([&state] { return !state.replyStatus.isEmpty(); }, wait::LoginSteps,
                         wait::ShortStepMs, QStringLiteral("等待主機登入回覆"));
        // This is read whatever the wait returned, so a timeout with no accepted login still gives
        // false.
        result = state.loggedIn;
    });
    return result;
}

bool SelectData(const QString& systemPrefix, const QString& sql, platform::FlexGrid& grid,
                HostSession& socket, const bool& keepFirst, const QString& flags)
{
    bool result = false;
    common::Trap(QStringLiteral("basSOCKET_SelectData"), [&] {
        ReplyState& state = socket.state();
        // replyArrived is reset before the send, so only the reply to this request ends the wait.
        state.replyText.clear();
        state.replyArrived = false;
        socket.expectReply();
        socket.send(protocol::request(systemPrefix, protocol::command::Select, flags, sql));
        state.replyStatus.clear();
        // On a timeout this returns false with the grid left as it was.
        if (!socket.waitUntil([&state] { return state.replyArrived; }, wait::longSteps(state.waitFactor),
                              wait::ShortStepMs, QStringLiteral("等待查詢結果")))
            return;
        state.replyArrived = false;
        // The grid is cut back to its fixed rows before the reply is checked. A failed or empty
        // reply therefore leaves only the fixed rows.
        grid.setRows(grid.fixedRows());
        if (state.replyText.isEmpty() || state.replyStatus != protocol::Success)
            return;
        protocol::addRecords(grid, protocol::splitRecords(state.replyText, keepFirst));
        result = true;
    });
    return result;
}

} // namespace basSOCKET
} // namespace exchange
