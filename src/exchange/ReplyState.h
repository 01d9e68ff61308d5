#pragma once

#include <QString>

namespace exchange {

// What the last reply of a host said, shared by every exchange: the socket's events write it
// and the waiting procedures read it. One conversation runs at a time, so one set serves all.
// The host session owns it; nothing else keeps a copy.
struct ReplyState {
    // Long waits last waitFactor × 10 steps of 0.1 s.
    int waitFactor = 200;
    // A whole reply has been parsed since a sender last cleared this.
    bool replyArrived = false;
    // The last login was accepted.
    bool loggedIn = false;
    QString replyCommand;
    QString replyStatus;
    qint32 replyNumber = 0;
    QString replyText;
};

} // namespace exchange
