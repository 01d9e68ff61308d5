#pragma once

namespace platform {
class Db;
}

namespace db {

// Make sure the purchase-order tables exist, creating each with its indexes when missing.
// True when the table was there or has just been created. They report nothing: a table that
// cannot be created shows up as the posting's own failure later.
bool CheckPO_H(platform::Db& connection);
bool CheckPO_I(platform::Db& connection);

} // namespace db
