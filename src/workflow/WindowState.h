#pragma once

// What the main window is doing now, which lives for the window and is never
// saved: the page in front, and how the text page takes its text's bytes.
// The window owns it; the file work reads it.
struct WindowState {
    bool bStrMode = false;     // the text page is in front
    bool bUnicodeText = false; // the text page hashes UTF-16LE, not ANSI
};
