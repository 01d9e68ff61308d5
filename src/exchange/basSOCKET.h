#pragma once

namespace exchange::basSOCKET {

// Connects and logs in to connection profile `index` (0 the head-office host, 1 the
// store-system server) and tells the clerk the outcome on the status line. True when the
// service accepted the login; an index other than 0 or 1 gives False without a word.
// Every exchange with a host starts here.
bool ConnectHost(int index);

} // namespace exchange::basSOCKET
