// Where everything the tool writes lives in the controller's 1 MiB of flash.
//
// Every flash address the tool uses is here, so an area can be checked against its
// neighbours in one place; the layouts inside the areas belong to the code that builds them.
//
//   0x020000  firmware application area (header + body), 128 KiB
//   0x075000  combo block (directory + bodies), 8 KiB
//   0x081000  custom picture, 160 x 128 RGB565
//   0x08C000  configuration record, one 4 KiB page
//   0x08D000  slot image areas, one per slot, 24 KiB apart
//   0x0A5000  combo images, one per active combo, 20 KiB apart
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace torq {

// The firmware's application area.
constexpr std::uint32_t FIRMWARE_FLASH_ADDRESS = 0x20000;
constexpr std::uint32_t FIRMWARE_AREA_SIZE = 0x20000;

// The combo block, and the base the controller adds to a body's flash offset: its own
// address space maps flash offset x to 0x200000 + x.
constexpr std::uint32_t COMBO_BLOCK_ADDRESS = 0x75000;
constexpr std::size_t COMBO_BLOCK_SIZE = 8192;
constexpr std::uint32_t COMBO_BODY_ADDRESS_BASE = 0x275000;

// The custom picture.
constexpr std::uint32_t CUSTOM_IMAGE_ADDRESS = 0x81000;
constexpr int CUSTOM_IMAGE_WIDTH = 160;
constexpr int CUSTOM_IMAGE_HEIGHT = 128;
constexpr std::size_t CUSTOM_IMAGE_SIZE = CUSTOM_IMAGE_WIDTH * CUSTOM_IMAGE_HEIGHT * 2;  // 40960

// The configuration record's page.
constexpr std::uint32_t CONFIG_RECORD_ADDRESS = 0x8C000;
constexpr std::uint32_t CONFIG_RECORD_PAGE_SIZE = 4096;

// The slot image areas (icons, mode badges, banner), erased whole before each write.
constexpr std::array<std::uint32_t, 4> SLOT_IMAGE_ADDRESSES = {0x8D000, 0x93000, 0x99000, 0x9F000};
constexpr std::uint32_t SLOT_IMAGE_ERASE_SIZE = 0x6000;

// The combo images, one per directory entry.
constexpr std::uint32_t COMBO_IMAGE_BASE = 0xA5000;
constexpr std::uint32_t COMBO_IMAGE_STRIDE = 0x5000;
constexpr std::size_t COMBO_IMAGE_SIZE = 20480;

static_assert(FIRMWARE_FLASH_ADDRESS + FIRMWARE_AREA_SIZE <= COMBO_BLOCK_ADDRESS);
static_assert(COMBO_BLOCK_ADDRESS + COMBO_BLOCK_SIZE <= CUSTOM_IMAGE_ADDRESS);
static_assert(CUSTOM_IMAGE_ADDRESS + CUSTOM_IMAGE_SIZE <= CONFIG_RECORD_ADDRESS);
static_assert(CONFIG_RECORD_ADDRESS + CONFIG_RECORD_PAGE_SIZE <= SLOT_IMAGE_ADDRESSES[0]);
static_assert(SLOT_IMAGE_ADDRESSES[3] + SLOT_IMAGE_ERASE_SIZE <= COMBO_IMAGE_BASE);
static_assert(COMBO_IMAGE_SIZE <= COMBO_IMAGE_STRIDE);

}  // namespace torq
