// Printer side of the settings pages after the basic one: what a fresh printer holds for them, and their faults.
#pragma once

namespace sim
{

class ModelStore;

// Values a fresh printer holds for the serial, Bluetooth, Ethernet, WLAN and code-page rows, per generation
// and for the key-only models: each one an item the page's lists hold, and different from the items a
// window shows first, so that a test sees every row really read. Replaces what the store held for them.
// Station and access-point parameters hold different names, keys and addresses; addresses are kept in the
// model's byte order (address order for the key-only models, last octet first for the others).
void seedOtherPages(ModelStore& store);

// Fault switch: every list row of the pages answers a value that no item of its list holds (baud rate,
// data bits, parity, flow control, stop bits, code page, WLAN mode, Bluetooth switch), by word and by
// numbered parameter.
void setUnlistedReplies(ModelStore& store);

// Fault switch: the text-command replies of every address and MAC address are malformed (three octets, an
// octet above 255, letters, five MAC pairs, a MAC with dashes, an IPv6 address with letters beyond f, an
// IPv6 prefix length above 128, an IPv4 address as IPv6 gateway).
void setMalformedAddresses(ModelStore& store);

} // namespace sim
