#pragma once

// Everything of engine/crypto in one include.
#include "engine/crypto/Aes.h"
#include "engine/crypto/AesCipher.h"
#include "engine/crypto/Base64.h"
#include "engine/crypto/Bytes.h"
#include "engine/crypto/Guid.h"
#include "engine/crypto/Hex.h"
#include "engine/crypto/Md5.h"
#include "engine/crypto/Random.h"
