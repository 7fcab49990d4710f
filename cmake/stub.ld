/* The stub's section layout (GNU ld, i386 PE), in place of the linker's
   default script. Every section costs the file its padding to the next 512
   bytes and a 40-byte entry in the headers, so the stub has four: .text
   (the code, the constants and the import tables, read-only and executable,
   as the import tables lie in read-only data on other linkers: the loader
   fills them before the program runs and protects them again afterwards),
   .bss (the zero-filled variables: no file bytes), .rsrc and .reloc (their
   places are what the loader finds them by). Relocations and ASLR stay.

   With four sections the headers fit the first 512 bytes of the file once
   tools/pad_stub.py has shortened the DOS program in front of them. */
OUTPUT_FORMAT(pei-i386)
SECTIONS
{
  . = SIZEOF_HEADERS;
  . = ALIGN(__section_alignment__);
  .text __image_base__ + __section_alignment__ :
  {
    *(.text)
    *(SORT(.text$*))
    *(.text.*)
    *(.rdata)
    *(SORT(.rdata$*))
    /* The import tables, in the order of the default script. The linker
       takes the import directory and the import address table from the
       four symbols below (their values are addresses relative to the image
       base, as the directory holds them); without them it would look for a
       section named .idata. */
    ".idata$2" = . - __image_base__;
    KEEP (SORT(*)(.idata$2))
    KEEP (SORT(*)(.idata$3))
    LONG (0); LONG (0); LONG (0); LONG (0); LONG (0);
    ".idata$4" = . - __image_base__;
    /* No import lookup tables (.idata$4, discarded below): a second copy of
       the address tables that only a bound image needs, 4 bytes a function.
       Without them each DLL's entry reads 0 for its lookup table, and the
       loader takes the names from the address table itself, as it has done
       for programs of other linkers since Windows NT. */
    __IAT_start__ = .;
    ".idata$5" = . - __image_base__;
    KEEP (SORT(*)(.idata$5))
    __IAT_end__ = .;
    ".idata$6" = . - __image_base__;
    KEEP (SORT(*)(.idata$6))
    KEEP (SORT(*)(.idata$7))
  }
  /* The stub has no initialised variables (Sfx/state.cpp): this section is
     empty and left out. Should one appear, it is a fifth section, and the
     headers take 1,024 bytes again. */
  .data BLOCK(__section_alignment__) :
  {
    *(.data)
    *(.data2)
    *(SORT(.data$*))
  }
  .bss BLOCK(__section_alignment__) :
  {
    *(.bss)
    *(COMMON)
  }
  /DISCARD/ :
  {
    *(.debug$S)
    *(.debug$T)
    *(.debug$F)
    *(.drectve)
    *(.note.GNU-stack)
    *(.gnu.lto_*)
    *(.idata$4)
  }
  .rsrc BLOCK(__section_alignment__) : SUBALIGN(4)
  {
    KEEP (*(.rsrc))
    KEEP (*(.rsrc$*))
  }
  .reloc BLOCK(__section_alignment__) :
  {
    *(.reloc)
  }
}
