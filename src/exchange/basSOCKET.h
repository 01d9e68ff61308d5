#pragma once

#include <QString>

namespace platform {
class FlexGrid;
}

namespace exchange {

class HostSession;

// The connection profiles: 0 the head-office host, 1 the store-system server.
inline constexpr int JvxProfile = 0;
inline constexpr int Ru35Profile = 1;

// The step counts and lengths of the waits for a reply.
namespace wait {
constexpr int LoginSteps = 50;
constexpr int ShortStepMs = 100;
constexpr int OrderSteps = 10;
constexpr int OrderStepMs = 1000;
// Long waits (a query, the product list): wait factor × 10 steps of 0.1 s.
int longSteps(int waitFactor);
} // namespace wait

namespace basSOCKET {

// The system prefix and port of a profile; the port is a setting of the program whose default
// is the service's own port. False for an index other than 0 or 1.
bool profileFor(int index, QString& systemPrefix, QString& port);

// Connects the session to `index`'s service at `address` and logs in with `password`.
// True when the service accepted the login.
bool ConnectProfile(HostSession& socket, int index, const QString& address, const QString& password);

// Opens the connection and waits for the answer to the login that the session sends once the
// connection is open. The password is that of the session's profile; the argument is kept
// for the callers' sake. True when the login was accepted.
bool Connect_TCPSrv(const QString& host, const QString& port, const QString& password, HostSession& socket);

// Sends a SELECT and loads the reply's rows into `grid` after its fixed rows. The first
// record fixes the column count and is a row only when `keepFirst` holds. False when the reply
// failed or was empty (the grid then keeps its fixed rows only), or when none came.
bool SelectData(const QString& systemPrefix, const QString& sql, platform::FlexGrid& grid,
                HostSession& socket, const bool& keepFirst, const QString& flags);

} // namespace basSOCKET
} // namespace exchange
