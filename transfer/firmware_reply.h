// Answers of the firmware transfers: drop what arrived before a unit, read an answer within the time its procedure gives, and count a longer answer as a wrong one.
#pragma once

#include <QByteArray>

namespace firmware {

// Milliseconds a read waits for the first byte when a mandated pause before it has already given the
// printer its time to answer: the read only takes what has come, and the tail of an answer on its way.
inline constexpr int AnswerLookMs = 20;
// Milliseconds each status read of the DFU and environment-variable exchanges waits for its byte: with the
// 1000 ms pauses between the five reads, the printer has the 5 s its procedure gives it.
inline constexpr int StatusReadMs = 200;
// Slice of a read on the UI thread: between slices the window's events (except user input) are handled.
inline constexpr int UiReadSliceMs = 20;

// Drops the input that has already arrived, just before a unit whose answer will be read is sent: a late
// or doubled answer of an earlier unit never passes for this one's. Never waits. Returns the bytes dropped.
int DropBeforeUnit(const char* unit);

// One answer as read from the port.
struct Answer {
    QByteArray bytes;  // what came: at most the expected length + 1
    int result = 0;    // result of the last read call (0 = success)
    // Exactly the expected length: not short, and nothing more had arrived behind it.
    bool whole(int expected) const { return bytes.size() == expected; }
    bool longer(int expected) const { return bytes.size() > expected; }
};

// Reads on into `answer` until it holds `expected` bytes: waits at most firstByteMs for the first new
// byte, then gathers the rest of what is on its way. Once the answer is whole, one byte more is taken when
// it has already arrived, so that a doubled answer or an extra status byte makes the answer longer than
// expected instead of being left for the next unit. On the UI thread the wait is cut into slices with the
// window's events (except user input) handled between them, so the window keeps painting.
// takeSurplus false: nothing beyond the expected bytes is taken (an answer that is followed at once by
// another one the procedure reads next).
void ReadAnswerInto(Answer& answer, int expected, int firstByteMs, bool takeSurplus = true);
// A fresh answer read as ReadAnswerInto does.
Answer ReadAnswer(int expected, int firstByteMs, bool takeSurplus = true);
// The link's own first-byte time, in milliseconds: for the reads whose procedure gives no time of its own.
int LinkFirstByteMs();

}  // namespace firmware
