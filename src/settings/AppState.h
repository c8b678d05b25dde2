#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The settings Set.ini keeps, with their values when no Set.ini exists. What
// a window does meanwhile (a file being read, the page in front) is the
// window's own state (WindowState), never saved.
struct AppState {
    bool bAlwaysOnTop = true;
    bool bAddMenu = false;
    bool bCalcString = false;
    bool bLowerHash = false;
    std::int32_t lngMDHashType = 0;
    std::int32_t lngSHAHashType = 0;
    // The file list's value columns as the user chose them, by the table's
    // names in its order ("MD5", "SHA256", "CRC32"); empty: none chosen.
    std::vector<std::string> listAlgorithms;
};
