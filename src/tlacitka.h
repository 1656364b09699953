#pragma once
// Switch all formatting controls of the main window at once.
void EnableFormatting();
void DisableFormatting();
