// Printer side of the device object: the named switches and Bluetooth words a fresh printer answers.
#pragma once

namespace sim {

class ModelStore;

// Seeds the words that only the device object asks by name (switches, Bluetooth service mask and
// version, paper width, display language); a word the store already holds keeps its value.
void seedDeviceWords(ModelStore& store);

}  // namespace sim
