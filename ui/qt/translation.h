#pragma once

namespace marbrook {

// Puts Qt's own texts (the standard buttons, the file dialogs) into Japanese
// whatever the locale, as the rest of the program speaks. Needs the
// application object. False when the translation is not installed.
bool InstallJapaneseTranslation();

}  // namespace marbrook
