#pragma once

#include "exchange/import_mapping.h"
#include "exchange/keeper_export.h"

// The code page of the stored text, as the formats of other keepers meet
// it: through the one pair of conversions of the platform layer.
StoredTextEncoder PlatformStoredTextEncoder();
StoredTextDecoder PlatformStoredTextDecoder();
