// Every printer model name the program refers to, for checking model lists and model groups.
#pragma once

#include <QStringView>

#include <span>

// All known model names (plain and tagged forms), each once.
std::span<const char* const> KnownModelNames();

// True when `name` is exactly (with case) one of the known model names.
bool IsKnownModelName(QStringView name);
