// The firmware-version reading and comparison live with the service tools; the main window includes them from here.
#pragma once

#include "tools/fw_version_check.h"
