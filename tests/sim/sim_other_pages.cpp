// Printer side of the settings pages after the basic one: what a fresh printer holds for them, and their faults.
#include "sim_other_pages.h"

#include "sim_store.h"

#include "printer/num_key_table.h"

#include <QByteArray>
#include <QString>

namespace sim
{
namespace
{

// getval replies, by word (without quotes); the same for both generations.
struct WordValue {
    const char* word;
    const char* value;
};
constexpr WordValue kWordSeeds[] = {
    {"com_baud", "19200"},     {"com_wordlength", "7"}, {"com_parity", "even"}, {"com_flow", "xon/xoff"},
    {"com_stopbits", "2"},     {"code_page", "38"},     {"bt_switch", "on"},    {"wlan_mod", "sta"},
    {"wlan_dhcp", "off"},      {"eth_dhcp", "off"},
};

// Numbered parameters of one byte or word, by id; the same for both generations.
struct KeyNumber {
    std::uint16_t id;
    std::uint32_t value;
    int size; // bytes
};
constexpr KeyNumber kKeySeeds[] = {
    {KeyComDataBits, 7, 1}, {KeyComParity, 2, 1}, // odd
    {KeyComFlow, 1, 1},                                                     // XON/XOFF
    {KeyComStopBits, 2, 1},  {KeyCodePage, 38, 2},                          // Latin (CP_1252)
    {KeyEthDhcp, 0, 1},                                                     // off
    {KeyColumnOffset, 0xFFF8, 2},                                           // -8 dots
    {KeyRowOffset, 5, 2},                                                   // 5 dots
};

constexpr WordValue kUnlistedWords[] = {
    {"com_baud", "12345"}, {"com_wordlength", "9"}, {"com_parity", "mark"}, {"com_flow", "dtr/dsr"},
    {"com_stopbits", "3"}, {"code_page", "9999"},   {"wlan_mod", "mesh"},   {"bt_switch", "maybe"},
};
constexpr KeyNumber kUnlistedKeys[] = {
    {KeyComBaud, 12345, 4}, {KeyComDataBits, 9, 1}, {KeyComParity, 7, 1}, {KeyComFlow, 9, 1},
    {KeyComStopBits, 5, 1}, {KeyCodePage, 9999, 2}, {KeyWlanMode, 9, 1},  {KeyBtSwitch, 7, 1},
};

constexpr WordValue kMalformedWords[] = {
    {"eth_ip", "192.168.0"},         {"eth_mask", "255.255.255.256"}, {"eth_gateway", "a.b.c.d"},
    {"eth_mac", "00:11:22:33:44"},   {"bt_mac", "00-11-22-33-44-66"}, {"wlan_ip", "10.0.0.1.5x"},
    {"wlan_mask", "255.255.0"},      {"wlan_gateway", "10.0.0.-1"},   {"wlan_mac", "00:11:22:33:44:7G"},
    {"eth_ip_v6", "fe80::zz"},       {"eth_subnet_length_v6", "200"}, {"eth_gateway_v6", "192.168.0.1"},
};

void setNumber(ModelStore& store, const KeyNumber& k)
{
    KeyValue v;
    v.kind = ValueKind::Number;
    for (int i = 0; i < k.size; ++i)
        v.bytes.append(static_cast<char>((k.value >> (8 * i)) & 0xFF));
    store.setKey(k.id, v);
}

} // namespace

void seedOtherPages(ModelStore& store)
{
    for (const WordValue& w : kWordSeeds)
        store.setWord(QByteArray(w.word), QByteArray(w.value));
    for (const KeyNumber& k : kKeySeeds)
        setNumber(store, k);
    // On the DYY models parameter 242 is the consumable detection: on.
    if (store.model() == QLatin1String("DYY-11VK") || store.model() == QLatin1String("DYY-11VKC"))
        setNumber(store, {KeySensorSelectA, 1, 1});
}

void setUnlistedReplies(ModelStore& store)
{
    for (const WordValue& w : kUnlistedWords)
        store.setWord(QByteArray(w.word), QByteArray(w.value));
    for (const KeyNumber& k : kUnlistedKeys)
        setNumber(store, k);
}

void setMalformedAddresses(ModelStore& store)
{
    for (const WordValue& w : kMalformedWords)
        store.setWord(QByteArray(w.word), QByteArray(w.value));
}

} // namespace sim
