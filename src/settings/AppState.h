#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Every variable of the application that lives for the whole run, with its
// value when no Set.ini exists.
struct AppState {
    bool bBusy = false;
    bool bStrMode = false;
    bool bUnicodeText = false;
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
