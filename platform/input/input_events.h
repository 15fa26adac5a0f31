// The entry of SDL events into the input devices, for the platform's event pump.
#pragma once

union SDL_Event;

namespace plat {

// Queues key, mouse and focus events on the devices; ignores every other event.
void HandleInputEvent(const SDL_Event &event);

} // namespace plat
