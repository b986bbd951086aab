// The engine as a WebAssembly module, for the JavaScript module around it
// (web/src/marbrook.js): plain functions over the module's memory, and two
// that the JavaScript side supplies, through which the page leaves and a
// whole text is read for its decision. Nothing here touches a file.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/refusal.h"
#include "marbrook/engine.h"

// What the JavaScript side supplies.
extern "C" {
// The next bytes of stream `id`'s page, to be copied before the call returns.
void marbrook_page(std::uint32_t id, const char* data, std::size_t size);
// At most `size` bytes of the text being decided from `offset` on; fewer only
// at its end.
std::size_t marbrook_read(double offset, char* buffer, std::size_t size);
}

namespace {

using marbrook::Encoding;

// An encoding as the JavaScript side numbers it: its value, -1 for none.
std::optional<Encoding> EncodingOf(int value) {
  if (value < 0) return std::nullopt;
  return static_cast<Encoding>(value);
}

// The last text made for the JavaScript side, kept until the next.
std::string g_text;

const char* Told(std::string text, std::size_t* size) {
  g_text = std::move(text);
  *size = g_text.size();
  return g_text.data();
}

struct Stream {
  explicit Stream(std::uint32_t stream_id, std::string title, std::optional<Encoding> encoding, bool utf8_page)
      : id(stream_id),
        page([this](std::string_view bytes) { marbrook_page(id, bytes.data(), bytes.size()); }, std::move(title), encoding,
             utf8_page) {}
  std::uint32_t id;
  marbrook::PageStream page;
};

}  // namespace

extern "C" {

void* mb_alloc(std::size_t size) { return std::malloc(size); }
void mb_free(void* p) { std::free(p); }

// The encoding that `label` names, -1 for none.
int mb_encoding_for_label(const char* label, std::size_t size) {
  const std::optional<Encoding> e = marbrook::EncodingForLabel(std::string_view(label, size));
  return e ? static_cast<int>(*e) : -1;
}

// The first label of `encoding`, the one the usage lists first.
const char* mb_encoding_label(int encoding, std::size_t* size) {
  const std::string labels = marbrook::EncodingLabels();
  // The labels are listed in the encodings' order, one or more each: the
  // first of each is the one whose encoding comes back from it.
  std::size_t at = 0;
  while (at < labels.size()) {
    const std::size_t end = std::min(labels.find(", ", at), labels.size());
    const std::string label = labels.substr(at, end - at);
    if (marbrook::EncodingForLabel(label) == static_cast<Encoding>(encoding)) return Told(label, size);
    at = end + 2;
  }
  return Told("", size);
}

// Whether the first bytes of a text show it plainly no text: 0 where they
// show text, else the refusal's text, with `name` where given.
int mb_refusal(const char* head, std::size_t head_size, const char* name, std::size_t name_size,
               const char** text, std::size_t* text_size) {
  const marbrook::Content content = marbrook::ContentOf(std::string_view(head, head_size));
  if (content.kind == marbrook::Content::Kind::kText) return 0;
  *text = Told(marbrook::NotTextRefusal(std::string_view(name, name_size), content), text_size);
  return 1;
}

const char* mb_encoding_name_refusal(const char* label, std::size_t size, std::size_t* text_size) {
  return Told(marbrook::EncodingNameRefusal(std::string_view(label, size)), text_size);
}

const char* mb_page_encoding_refusal(const char* label, std::size_t size, std::size_t* text_size) {
  return Told(marbrook::PageEncodingRefusal(std::string_view(label, size)), text_size);
}

// The encoding that a whole text is read in, read through JsRead.
int mb_decide(int forced) {
  const marbrook::ReadText read = [](std::uint64_t offset, char* buffer, std::size_t size) {
    return marbrook_read(static_cast<double>(offset), buffer, size);
  };
  return static_cast<int>(marbrook::DecideText(read, EncodingOf(forced)));
}

// A page stream, its bytes handed to JsPage with `id`.
void* mb_stream_new(std::uint32_t id, const char* title, std::size_t title_size, int forced, int utf8_page) {
  return new Stream(id, std::string(title, title_size), EncodingOf(forced), utf8_page != 0);
}

void mb_stream_write(void* stream, const char* data, std::size_t size) {
  static_cast<Stream*>(stream)->page.Write(std::string_view(data, size));
}

// The encoding decided so far, -1 while undecided.
int mb_stream_encoding(void* stream) {
  const std::optional<Encoding> e = static_cast<Stream*>(stream)->page.encoding();
  return e ? static_cast<int>(*e) : -1;
}

// Ends the text; `replaced` gets the count of U+FFFD. Returns the encoding.
int mb_stream_finish(void* stream, std::uint64_t* replaced) {
  const marbrook::StreamedConversion done = static_cast<Stream*>(stream)->page.Finish();
  *replaced = done.replaced;
  return static_cast<int>(done.encoding);
}

void mb_stream_free(void* stream) { delete static_cast<Stream*>(stream); }

}  // extern "C"
