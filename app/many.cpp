#include "many.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include "common/message.h"
#include "common/texts.h"
#include "marbrook/engine.h"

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
  std::atomic<bool> done{false};  // set once the fields above are final
};

ExitStatus ConvertSeveral(const std::vector<std::string>& inputs, const Options& options,
                          const Destination& destination, Reporter& reporter) {
  // Every file is checked before any is converted: a later file must be
  // seen as it was before an earlier page was written.
  Run run;
  std::vector<Item> items(inputs.size());
  // By place: the argument whose page or whose input is there.
  std::map<Place, std::size_t> pages, sources;
  std::vector<std::size_t> work;
  const auto refuse = [&](Item& item, const char* text, const Item& earlier) {
    item.message = Message(item.input, text, QuotedName(earlier.input) + " → " + QuotedName(earlier.page));
  };
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    Item& item = items[i];
    item.input = inputs[i];
    Place source, page;
    const bool source_known = PlaceOf(item.input, source, run);
    if (const auto p = source_known ? pages.find(source) : pages.end(); p != pages.end()) {
      refuse(item, text::kInputIsPageInRun, items[p->second]);
    } else if (PageFor(item.input, destination, item.page, item.message, options.encoding.has_value(), &run, options.force) &&
               PlaceOf(item.page, page, run)) {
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
    work.push_back(i);
  }

  std::mutex mutex;
  std::condition_variable changed;
  std::atomic<std::size_t> next = 0, converted = 0, in_hand = 0;
  const auto worker = [&] {
    for (std::size_t k; (k = next.fetch_add(1)) < work.size();) {
      const std::size_t i = work[k];
      in_hand.store(i, std::memory_order_relaxed);
      Item& item = items[i];
      item.status = ConvertTo(item.page, item.input, options, item.message, &run);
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
  std::vector<std::string> told_inputs, lines;
  bool drawn = false;
  ExitStatus status = kConverted;
  std::size_t told = 0;
  std::unique_lock lock(mutex);
  for (;;) {
    for (; told < items.size() && items[told].done.load(std::memory_order_acquire); ++told) {
      const Item& item = items[told];
      status = std::max(status, item.status);
      if (item.message.empty()) continue;
      std::string line = MessageLine(item.input, item.message);
      lock.unlock();
      if (drawn) reporter.Progress("");
      drawn = false;
      reporter.Print(line);
      told_inputs.push_back(item.input);
      lines.push_back(std::move(line));
      lock.lock();
    }
    if (told == items.size()) break;
    changed.wait_for(lock, std::chrono::milliseconds(100), [&] { return converted == work.size(); });
    const Clock::time_point now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - start).count();
    // Drawn four times a second at most, however fast small files go by:
    // more would cost a slow terminal more than it tells. The bytes are
    // counted as they are read, within a large file too.
    if (seconds < 1 || converted == work.size() || now - last_drawn < std::chrono::milliseconds(250)) continue;
    last_drawn = now;
    const double read = static_cast<double>(run.BytesRead()) / 1e6;
    char head[128];
    std::snprintf(head, sizeof head, text::kProgress, converted.load(), work.size(), read, read / seconds);
    const std::string line = head + Tail(QuotedName(items[in_hand].input), 24);
    lock.unlock();
    reporter.Progress(line);
    drawn = true;
    lock.lock();
  }
  lock.unlock();
  for (std::thread& w : workers) w.join();
  if (drawn) reporter.Progress("");
  if (!lines.empty() && reporter.ShowsBoxes()) reporter.Show(RunBox(told_inputs, lines, reporter));
  return status;
}

}  // namespace

std::string MessageLine(const std::string& input, const std::string& message) {
  // A message names the file it is about first.
  return message.starts_with(QuotedName(input) + ": ") ? message : Message(input, message);
}

std::string RunBox(const std::vector<std::string>& inputs, const std::vector<std::string>& lines,
                   Reporter& reporter) {
  // Files sent together lie in one folder, known to whoever sent them;
  // without it a line seldom needs two lines of the box.
  const auto shown_line = [&](std::size_t i) {
    std::string line = lines[i];
    if (const std::size_t length = DirectoryPart(inputs[i]); length > 0) {
      const std::string folder = inputs[i].substr(0, length);
      for (std::size_t at = line.find(folder); at != std::string::npos; at = line.find(folder, at)) {
        line.erase(at, folder.size());
      }
    }
    return line;
  };
  const std::size_t room = reporter.BoxRoom();
  std::vector<std::string> entries;
  std::size_t used = 0;
  for (std::size_t i = 0; i < lines.size() && i <= kMessagesInBox; ++i) {
    entries.push_back(shown_line(i));
    used += reporter.HeightInBox(entries.back());
  }
  const auto joined = [&](std::size_t count) {
    std::string box;
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) box += '\n';
      box += entries[i];
    }
    return box;
  };
  if (lines.size() <= kMessagesInBox && used <= room) return joined(lines.size());

  // Not all of them: how many more, and where they all went, which takes
  // its room first; then as many as fit above them.
  const auto more = [&](std::size_t count) {
    char text[64];
    std::snprintf(text, sizeof text, text::kMoreMessages, count);
    return std::string(text);
  };
  const std::string where = reporter.KeepAll(lines);
  used = reporter.HeightInBox(more(lines.size())) + (where.empty() ? 0 : reporter.HeightInBox(where));
  std::size_t shown = 0;
  for (; shown < std::min(entries.size(), kMessagesInBox); ++shown) {
    const std::size_t height = reporter.HeightInBox(entries[shown]);
    if (used + height > room) break;
    used += height;
  }
  std::string box = joined(shown);
  if (!box.empty()) box += '\n';
  box += more(lines.size() - shown);
  if (!where.empty()) {
    box += '\n';
    box += where;
  }
  return box;
}

ExitStatus ConvertArguments(const std::string& argument_text, const std::vector<std::string>& arguments,
                            Reporter& reporter) {
  const CommandLine line = ParseCommandLine(argument_text, arguments);
  FileKey whole;
  const bool one = line.files.size() <= 1 || IdentifyFile(line.text, whole);
  Destination destination;
  std::string problem = line.problem;
  if (problem.empty()) problem = DestinationOf(line.options, !one, destination);
  if (!problem.empty()) {
    reporter.Warn(problem);
    return kFailed;
  }
  if (one) {
    const std::string input = IsStandardInput(line) ? std::string(kStandardStream) : line.text;
    return ConvertArgument(input, line.options, destination, reporter);
  }
  return ConvertSeveral(line.files, line.options, destination, reporter);
}

}  // namespace marbrook
