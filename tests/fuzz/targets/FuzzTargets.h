#pragma once

// One function per entry point that reads bytes from outside the game. Each
// takes any input, must never crash, leak or hang on it, and aborts when
// something the game itself writes does not read back the same. The libFuzzer
// programs and the regression runner call the same functions.

#include <cstddef>
#include <cstdint>

namespace kelvard::fuzz {

int FuzzOne_nrbf_slot(const uint8_t* data, size_t size);
int FuzzOne_nrbf_string(const uint8_t* data, size_t size);
int FuzzOne_save_record(const uint8_t* data, size_t size);
int FuzzOne_graveyard(const uint8_t* data, size_t size);
int FuzzOne_cloud_record(const uint8_t* data, size_t size);
int FuzzOne_encrypted_value(const uint8_t* data, size_t size);
int FuzzOne_config(const uint8_t* data, size_t size);
int FuzzOne_perk_catalogue(const uint8_t* data, size_t size);
int FuzzOne_gui_skin(const uint8_t* data, size_t size);
int FuzzOne_scene_json(const uint8_t* data, size_t size);
int FuzzOne_json_text(const uint8_t* data, size_t size);

}  // namespace kelvard::fuzz
