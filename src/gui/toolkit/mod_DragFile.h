#pragma once
#include <functional>
#include <string>
#include <vector>

class QWidget;

// From HookWindow until UnhookWindow, exactly one local file dropped on the
// window (also over its child controls, except a text box that takes the
// text) is handed to onFileDropped as the path bytes; several files, a remote
// URL or anything else is ignored, unless onFilesDropped is given: two or
// more local files, or one folder, then go to it. The window can also be
// moved by pressing the left button alone on its bare client area.
void HookWindow(QWidget* window, std::function<void(const std::string& path)> onFileDropped,
                std::function<void(const std::vector<std::string>& paths)> onFilesDropped = {});
void UnhookWindow(QWidget* window);
