// The system's texts in WebAssembly, which has no converters of its own:
// code page 932 and EUC-JP from the index tables, as Linux writes them.
#include "jis_forms.h"
#include "platform.h"

namespace marbrook::platform {

bool AppendCp932(char32_t code, std::string& out) { return AppendCp932Form(code, out); }

bool AppendEucJp(char32_t code, std::string& out) { return AppendEucJpForm(code, out); }

}  // namespace marbrook::platform
