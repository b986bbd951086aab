#include "many.h"

#include <algorithm>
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

#ifndef _WIN32
#include <sys/stat.h>
#endif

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

bool PlaceOf(const std::string& name, Place& place) {
  if (IdentifyFile(name, place.key)) return true;
  const std::size_t directory = DirectoryPart(name);
  place.name = name.substr(directory);
  return IdentifyFile(directory == 0 ? std::string(".") : name.substr(0, directory), place.key);
}

// The input's size, for the progress line's speed only.
std::uint64_t SizeOf(const std::string& name) {
#ifdef _WIN32
  (void)name;
  return 0;
#else
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
#endif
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
  std::uint64_t size = 0;
  bool done = false;
};

ExitStatus ConvertSeveral(const std::vector<std::string>& inputs, const Options& options,
                          const Destination& destination, Reporter& reporter) {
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
    const bool source_known = PlaceOf(item.input, source);
    if (const auto p = source_known ? pages.find(source) : pages.end(); p != pages.end()) {
      refuse(item, text::kInputIsPageInRun, items[p->second]);
    } else if (PageFor(item.input, destination, item.page, item.message) && PlaceOf(item.page, page)) {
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
    item.size = SizeOf(item.input);
    work.push_back(i);
  }

  std::mutex mutex;
  std::condition_variable changed;
  std::size_t next = 0, converted = 0, in_hand = 0;
  std::uint64_t bytes = 0;
  const auto worker = [&] {
    for (;;) {
      std::size_t i;
      {
        std::lock_guard lock(mutex);
        if (next == work.size()) return;
        i = in_hand = work[next++];
      }
      Item& item = items[i];
      std::string failure;
      const ExitStatus status = ConvertTo(item.page, item.input, options, failure);
      {
        std::lock_guard lock(mutex);
        item.status = status;
        item.message = std::move(failure);
        item.done = true;
        ++converted;
        bytes += item.size;
      }
      changed.notify_one();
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
    for (; told < items.size() && items[told].done; ++told) {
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
    changed.wait_for(lock, std::chrono::milliseconds(250));
    const Clock::time_point now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - start).count();
    // Drawn at most ten times a second, however fast small files go by.
    if (seconds < 1 || converted == work.size() || now - last_drawn < std::chrono::milliseconds(100)) continue;
    last_drawn = now;
    char head[128];
    std::snprintf(head, sizeof head, text::kProgress, converted, work.size(), static_cast<double>(bytes) / seconds / 1e6);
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
