// A printer answer made of pieces sent with pauses between them, for replies that arrive over time.
#pragma once

#include <QByteArray>
#include <QList>

namespace sim {

struct ScriptPiece {
    int gapMs = 0;     // pause before this piece, milliseconds
    QByteArray bytes;
};

// What a topic handler of the simulator does with one unit.
struct ScriptedReply {
    bool taken = false;         // false: not this handler's unit
    bool drop = false;          // close the connection after the pieces (if any)
    QList<ScriptPiece> pieces;  // nothing to send when empty
};

}  // namespace sim
