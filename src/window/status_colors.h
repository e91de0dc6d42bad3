// Colours and timing of the status line.
#pragma once

namespace brelquin {

inline constexpr const char* COLOR_INFO = "#1565c0";   // progress and neutral text
inline constexpr const char* COLOR_OK = "#2e7d32";     // a job's successful verdict
inline constexpr const char* COLOR_ERROR = "#c62828";  // a job's failed verdict

inline constexpr const char* SPINNER_FRAMES[4] = {"|", "/", "-", "\\"};
inline constexpr int SPINNER_INTERVAL_MS = 120;

}  // namespace brelquin
