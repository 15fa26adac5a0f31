/*
 * Reads buffered key events into a down bit per key and passes them to the menus, the walk-key
 * flag or a binding capture. Init creates the device and stores the system's key names. Poll needs
 * g_pInputManager to be set, since it asks it for the walk keys. Text entry switches the path:
 * SetTextEntry gives the device up, Poll returns at once, and ForwardKey turns the keys it is
 * handed into the menu key numbers that MenuKeyOf also uses.
 */
#include "app/input/pc_device_keyboard.h"

#include "app/input/input_manager_pc.h"
#include "app/input/input_services.h"
#include "base/log.h"
#include "platform/input/dik.h"
#include "platform/input/input_system.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kKeyBufferSize = 256;
constexpr size_t kMaxNameBytes = 511;
constexpr uint32_t kPrintScreenKey = 44; // its virtual key

// Cuts a UTF-8 text to at most max bytes without splitting a character.
std::string Truncate(std::string text, size_t max) {
    if (text.size() <= max) return text;
    // text[end] is the first byte to be dropped, and while it is a continuation byte the cut moves
    // back. With a two-byte character at 510 and 511, a limit of 511 cuts at 510.
    size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

bool IsWalkKey(uint8_t code) {
    for (int slot = 0; slot < kInputSlotCount; ++slot) {
        uint8_t walk;
        // The order matters: walk has no value until GetWalkKey returns true.
        if (g_pInputManager->GetWalkKey(slot, walk) && walk == code) return true;
    }
    return false;
}

void SendMenuKey(uint8_t code, bool down) {
    uint32_t key, character;
    if (!PCDeviceKeyboard::MenuKeyOf(code, key, character)) return;
    (down ? Input_Services().keyDown : Input_Services().keyUp)(key, character);
}

} // namespace

PCDeviceKeyboard::PCDeviceKeyboard(plat::InputSystem *input) : PCDevice(input) {}

PCDeviceKeyboard::~PCDeviceKeyboard() = default;

bool PCDeviceKeyboard::Init(plat::Window *) {
    m_device.reset();
    plat::InputResult result = m_input->CreateKeyboard(m_device);
    if (!plat::Succeeded(result)) {
        DBG_Printf("[Error] PCDeviceKeyboard::Init() - CreateDevice() failed [%u]\n", static_cast<unsigned>(result));
        return false;
    }
    result = m_device->SetBufferSize(kKeyBufferSize);
    if (!plat::Succeeded(result)) {
        DBG_Printf("[Error] PCDeviceKeyboard::Init() - SetProperty() failed [%u]\n", static_cast<unsigned>(result));
        return false;
    }
    // The result is not checked, as Poll acquires again when the device is not held.
    m_device->Acquire();
    // Key names come from the system; a code without a key keeps the file's text.
    for (uint32_t code = 0; code < kCodeCount; ++code) {
        std::string name = Truncate(GetKeyName(code), kMaxNameBytes);
        if (name.empty()) continue;
        char key[32];
        // Code 30 gives "IOD_0_30", the form PCLocalSettings::GetKeyName builds for device 0, so
        // the two formats must stay the same.
        std::snprintf(key, sizeof key, "IOD_0_%u", code);
        Input_Services().setLocalText("Keys", key, name.c_str());
        Input_Services().setLocalText("KeysLong", key, name.c_str());
    }
    Reset(false);
    return true;
}

std::string PCDeviceKeyboard::GetKeyName(uint32_t code) {
    return code < kCodeCount ? plat::DikKeyName(static_cast<uint8_t>(code)) : std::string();
}

bool PCDeviceKeyboard::MenuKeyOf(uint32_t code, uint32_t &key, uint32_t &character) {
    struct KeyMap {
        uint8_t code;
        uint8_t key;
    };
    static const KeyMap kKeys[] = {{1, 27},   {14, 8},   {28, 13},  {57, 32},  {199, 36}, {200, 38},
                                   {203, 37}, {205, 39}, {207, 35}, {208, 40}, {211, 127}};
    key = 0;
    character = 0;
    if (code >= 2 && code <= 10) { // the digit row 1 to 9 (the 0 key sends nothing)
        // Code 2 gives '1' and code 10 gives '9'. key stays 0: a menu event carries either a key
        // or a character.
        character = '1' + (code - 2);
        return true;
    }
    for (const KeyMap &entry : kKeys) {
        if (entry.code != code) continue;
        key = entry.key;
        return true;
    }
    return false;
}

void PCDeviceKeyboard::Poll(bool capture, uint32_t &code, bool &captured) {
    if (m_textEntry || !m_device) return;
    plat::KeyEvent events[kKeyBufferSize];
    uint32_t count = kKeyBufferSize;
    plat::InputResult result = m_device->GetEvents(events, count);
    if (result == plat::InputResult::InputLost || result == plat::InputResult::NotAcquired) {
        m_device->Acquire();
        // The failed call may have changed count, so the full size is set again for the second
        // try.
        count = kKeyBufferSize;
        result = m_device->GetEvents(events, count);
    }
    if (!plat::Succeeded(result)) {
        // Releases may have been missed, so all keys count as up rather than staying down.
        Reset(false);
        return;
    }
    if (capture) captured = false;
    bool menuOpen = Input_Services().pageCount() >= 1;
    for (uint32_t i = 0; i < count; ++i) {
        const plat::KeyEvent &event = events[i];
        if (event.down) {
            m_keys[event.code] = 0x80;
            if (menuOpen && !capture) SendMenuKey(event.code, true);
            // The flag holds the latest walk-key event, 1 for a press and 2 for a release; both in
            // one batch leave 2.
            if (IsWalkKey(event.code)) g_InputWalkKeyEvent = 1;
            continue;
        }
        m_keys[event.code] = 0;
        if (capture) { // a key is captured when it is released
            code = event.code;
            captured = true;
            // Returning here keeps the captured key's release from the menus and the walk flag.
            return;
        }
        if (menuOpen) SendMenuKey(event.code, false);
        if (IsWalkKey(event.code)) g_InputWalkKeyEvent = 2;
    }
}

void PCDeviceKeyboard::Reset(bool) { std::memset(m_keys, 0, sizeof m_keys); }

float PCDeviceKeyboard::GetValue(uint32_t code) const {
    return code < kCodeCount && (m_keys[code] & 0x80) ? 1.0f : 0.0f;
}

void PCDeviceKeyboard::ForwardKey(uint32_t virtualKey) {
    if (Input_Services().pageCount() == 0 || !m_textEntry) return;
    // Text entry holds the keyboard device, so its Print Screen arrives here.
    if (virtualKey == kPrintScreenKey) {
        Input_Services().requestScreenshot();
        return;
    }
    uint32_t key = 0, character = 0;
    // These numbers pass unchanged, while 46 becomes 127, the number MenuKeyOf gives for code 211.
    // Keys outside the listed ranges are dropped.
    if (virtualKey == 8 || virtualKey == 13 || virtualKey == 27 || (virtualKey >= 32 && virtualKey <= 40))
        key = virtualKey;
    else if (virtualKey == 46)
        key = 127;
    else if (virtualKey >= 'A' && virtualKey <= 'Z')
        character = plat::IsShiftDown() ? virtualKey : virtualKey - 'A' + 'a';
    else if (virtualKey >= '0' && virtualKey <= '9')
        character = virtualKey;
    else
        return;
    // One call stands for a whole key stroke, so press and release go out as a pair and the menus
    // are not left with a key down.
    Input_Services().keyDown(key, character);
    Input_Services().keyUp(key, character);
}

void PCDeviceKeyboard::SetTextEntry(bool on) {
    // Set before the device test, so Poll and ForwardKey follow the mode even without a device.
    m_textEntry = on;
    if (!m_device) return;
    if (on)
        m_device->Unacquire();
    else
        m_device->Acquire();
}
