#pragma once

namespace vx {

// Installs Qt's own Russian texts (standard buttons, the file and print dialogs, Qt's error
// texts) in the running application, once per application. False when there is no application
// or the translation file is not installed.
bool InstallQtTranslations();

} // namespace vx
