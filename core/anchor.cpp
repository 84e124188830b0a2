// placeholder: keeps the library non-empty until its first module lands.
namespace pu_core_anchor { int anchor = 0; }
