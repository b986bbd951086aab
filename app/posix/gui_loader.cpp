/*
 * Opens the Qt module by a path relative to the running executable and looks up its two functions
 * once; later calls return the same table, while a failed attempt returns nullptr and is made
 * afresh next time.
 */
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "gui_module.h"

namespace marbrook {
namespace {

std::string ExecutableDirectory() {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0) return ".";
  // readlink adds no terminating null, so its count sets the length: "/opt/m/marbrook" gives 15,
  // and the directory "/opt/m".
  path.resize(static_cast<std::size_t>(n));
  return path.substr(0, path.rfind('/'));
}

}  // namespace

const GuiModule* LoadGuiModule() {
  static GuiModule module;
  static bool loaded = false;
  if (loaded) return &module;

  const std::string path = ExecutableDirectory() + "/" MARBROOK_GUI_MODULE;
  // RTLD_NOW makes a missing Qt symbol fail here, where it can be reported, not later inside a
  // call.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    std::fprintf(stderr, "marbrook: %s\n", ::dlerror());
    return nullptr;
  }
  module.show_warning = reinterpret_cast<decltype(module.show_warning)>(::dlsym(handle, "marbrook_show_warning"));
  module.show_window = reinterpret_cast<decltype(module.show_window)>(::dlsym(handle, "marbrook_show_window"));
  if (module.show_warning == nullptr || module.show_window == nullptr) {
    std::fprintf(stderr, "marbrook: %s\n", ::dlerror());
    return nullptr;
  }
  // Set only once both pointers are filled, so a partly filled table is never handed out.
  loaded = true;
  return &module;
}

}  // namespace marbrook
