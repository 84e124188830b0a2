// Printer side of the device object: the named switches and Bluetooth words a fresh printer answers.
#include "sim_dev_words.h"

#include "sim_store.h"

#include <QByteArray>

namespace sim {
namespace {

struct DeviceWordSeed {
    const char* word;  // without quotes
    const char* gen1;  // getval reply of a generation 1 (V20) printer
    const char* gen2;  // getval reply of a generation 2 (V10) printer
};

// In the order the device object holds its words. Switch words are "on"/"off", the password-required
// word "YES"/"NO"; the service mask has four hexadecimal digits; the paper width is in dots.
constexpr DeviceWordSeed kDeviceWordSeeds[] = {
    {.word = "bt_switch", .gen1 = "on", .gen2 = "on"},
    {.word = "bt_svcmask", .gen1 = "00ff", .gen2 = "00ff"},
    {.word = "bt_get_version", .gen1 = "v1.0.0", .gen2 = "v1.0.0"},
    {.word = "paper_width", .gen1 = "832", .gen2 = "832"},
    {.word = "ethernet_switch", .gen1 = "on", .gen2 = "on"},
    {.word = "eth_switch", .gen1 = "on", .gen2 = "on"},
    {.word = "wlan_switch", .gen1 = "on", .gen2 = "on"},
    {.word = "wlan_key_require", .gen1 = "YES", .gen2 = "YES"},
    {.word = "display_language", .gen1 = "0", .gen2 = "0"},
};

}  // namespace

void seedDeviceWords(ModelStore& store)
{
    for (const DeviceWordSeed& seed : kDeviceWordSeeds) {
        const QByteArray word(seed.word);
        if (store.word(word))
            continue;
        store.setWord(word, QByteArray(store.generation() == 1 ? seed.gen1 : seed.gen2));
    }
}

}  // namespace sim
