// The functions that the JavaScript module gives the WebAssembly module
// (web/wasm/module.cpp), declared for emscripten's linker; the module
// supplies them when it instantiates marbrook.wasm.
mergeInto(LibraryManager.library, {
  marbrook_page: function () {},
  marbrook_read: function () {},
});
