#include "many.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "marbrook/engine.h"
#include "common/texts.h"

namespace marbrook {
namespace {

using Clock = std::chrono::steady_clock;

// Where a file is or will be: the file itself when it exists, else its
// folder and its name there, two names being one where the file system
// takes them for one (on Windows, "A.html" and "a.html").
struct Place {
  FileKey key;
  std::string name;
  friend bool operator<(const Place& a, const Place& b) {
    if (a.key != b.key) return a.key < b.key;
    return CompareNames(a.name, b.name) < 0;
  }
};

std::size_t DirectoryPart(std::string_view name) {
#ifdef _WIN32
  const std::size_t separator = name.find_last_of("\\/");
  if (separator != std::string_view::npos) return separator + 1;
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? 0 : colon + 1;
#else
  const std::size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
#endif
}

bool PlaceOf(const std::string& name, Place& place, Run& run) {
  if (IdentifyFile(name, place.key, &run)) return true;
  const std::size_t directory = DirectoryPart(name);
  place.name = name.substr(directory);
  return IdentifyFile(directory == 0 ? std::string(".") : name.substr(0, directory), place.key, &run);
}

// The end of a name, cut at a character's start so that the line fits.
std::string Tail(const std::string& name, std::size_t characters) {
  std::size_t start = name.size();
  for (std::size_t count = 0; start > 0 && count < characters;) {
    --start;
    if ((static_cast<unsigned char>(name[start]) & 0xC0) != 0x80) ++count;
  }
  return start == 0 ? name : "…" + name.substr(start);
}

struct Item {
  std::string input;
  std::string page;
  std::string message;  // the refusal or the failure
  ExitStatus status = kConverted;
  std::uint64_t size = 0;  // for the progress line's speed only
  std::atomic<bool> done{false};  // set once the fields above are final
};

ExitStatus ConvertSeveral(const std::vector<std::string>& inputs, Reporter& reporter, std::optional<Encoding> encoding) {
  // Every file is checked before any is converted: a later file must be
  // seen as it was before an earlier page was written.
  Run run;
  std::vector<Item> items(inputs.size());
  // By place: the argument whose page or whose input is there.
  std::map<Place, std::size_t> pages, sources;
  std::vector<std::size_t> work;
  const auto refuse = [&](Item& item, const char* text, const Item& earlier) {
    item.message = std::string(text) + " " + earlier.input + " → " + earlier.page;
  };
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    Item& item = items[i];
    item.input = inputs[i];
    Place source, page;
    const bool source_known = PlaceOf(item.input, source, run);
    if (const auto p = source_known ? pages.find(source) : pages.end(); p != pages.end()) {
      refuse(item, text::kInputIsPageInRun, items[p->second]);
    } else if (PageFor(item.input, item.page, item.message, &run) && PlaceOf(item.page, page, run)) {
      if (const auto q = pages.find(page); q != pages.end()) {
        refuse(item, text::kSamePageInRun, items[q->second]);
      } else if (const auto s = sources.find(page); s != sources.end()) {
        refuse(item, text::kPageIsInputInRun, items[s->second]);
      } else {
        pages.emplace(page, i);
      }
    }
    if (!item.message.empty()) {
      item.status = kRefused;
      item.done = true;
      continue;
    }
    if (source_known) sources.emplace(source, i);
    item.size = FileSize(item.input, &run);
    work.push_back(i);
  }

  std::mutex mutex;
  std::condition_variable changed;
  std::atomic<std::size_t> next = 0, converted = 0, in_hand = 0;
  std::atomic<std::uint64_t> bytes = 0;
  const auto worker = [&] {
    for (std::size_t k; (k = next.fetch_add(1)) < work.size();) {
      const std::size_t i = work[k];
      in_hand.store(i, std::memory_order_relaxed);
      Item& item = items[i];
      item.status = ConvertTo(item.page, item.input, item.message, encoding, &run);
      bytes.fetch_add(item.size, std::memory_order_relaxed);
      item.done.store(true, std::memory_order_release);
      // Only the last file wakes this thread; it looks at the others in
      // its own time, so that a small file costs no waking.
      if (converted.fetch_add(1) + 1 == work.size()) {
        const std::lock_guard lock(mutex);
        changed.notify_one();
      }
    }
  };
  // Each file is converted by one worker, each page as alone; this thread
  // tells what is done, in the arguments' order.
  std::vector<std::thread> workers;
  const std::size_t wanted = std::min<std::size_t>(std::max(2u, std::thread::hardware_concurrency()), work.size());
  for (std::size_t k = 0; k < wanted; ++k) {
    try {
      workers.emplace_back(worker);
    } catch (const std::system_error&) {
      break;  // out of threads: the others do the work, or this one
    }
  }
  if (workers.empty()) worker();

  const Clock::time_point start = Clock::now();
  Clock::time_point last_drawn = start;
  std::string box;
  bool drawn = false;
  ExitStatus status = kConverted;
  std::size_t told = 0;
  std::unique_lock lock(mutex);
  for (;;) {
    for (; told < items.size() && items[told].done.load(std::memory_order_acquire); ++told) {
      const Item& item = items[told];
      status = std::max(status, item.status);
      if (item.message.empty()) continue;
      const std::string message = item.input + ": " + item.message;
      lock.unlock();
      if (drawn) reporter.Progress("");
      drawn = false;
      reporter.Print(message);
      box += (box.empty() ? "" : "\n") + message;
      lock.lock();
    }
    if (told == items.size()) break;
    changed.wait_for(lock, std::chrono::milliseconds(100), [&] { return converted == work.size(); });
    const Clock::time_point now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - start).count();
    // Drawn at most ten times a second, however fast small files go by.
    if (seconds < 1 || converted == work.size() || now - last_drawn < std::chrono::milliseconds(100)) continue;
    last_drawn = now;
    char head[128];
    std::snprintf(head, sizeof head, text::kProgress, converted.load(), work.size(),
                  static_cast<double>(bytes) / seconds / 1e6);
    const std::string line = head + Tail(items[in_hand].input, 24);
    lock.unlock();
    reporter.Progress(line);
    drawn = true;
    lock.lock();
  }
  lock.unlock();
  for (std::thread& w : workers) w.join();
  if (drawn) reporter.Progress("");
  if (!box.empty()) reporter.Show(box);
  return status;
}

}  // namespace

ExitStatus ConvertArguments(const std::string& argument_text, const std::vector<std::string>& given,
                            Reporter& reporter) {
  std::vector<std::string> arguments = given;
  const EncodingOption option = TakeEncodingOption(argument_text, arguments);
  if (!option.problem.empty()) {
    reporter.Warn(option.problem);
    return kFailed;
  }
  // What follows the option is an argument text of its own.
  std::string text = argument_text;
  if (option.given) {
    text.clear();
    for (const std::string& argument : arguments) text += (text.empty() ? "" : " ") + argument;
  }
  FileKey whole;
  if (arguments.size() <= 1 || IdentifyFile(text, whole)) return ConvertArgument(text, reporter, option.encoding);
  return ConvertSeveral(arguments, reporter, option.encoding);
}

}  // namespace marbrook
