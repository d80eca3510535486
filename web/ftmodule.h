/* The FreeType modules of the browser build (web/CMakeLists.txt compiles FreeType's own
 * ftinit.c with this list): TrueType outlines, the auto-hinter that shapes them at the light
 * hinting the game asks for, and the smooth renderer. The library's default list also brings
 * the Type 1, CFF, CID, PFR, Type 42, Windows, PCF and BDF readers and the SDF, SVG and
 * monochrome renderers, a fifth of the WebAssembly, for no font the game has. */
FT_USE_MODULE(FT_Module_Class, autofit_module_class)
FT_USE_MODULE(FT_Driver_ClassRec, tt_driver_class)
FT_USE_MODULE(FT_Module_Class, sfnt_module_class)
FT_USE_MODULE(FT_Renderer_Class, ft_smooth_renderer_class)
