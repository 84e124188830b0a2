// placeholder: keeps the library non-empty until its first module lands.
namespace pu_platform_anchor { int anchor = 0; }
