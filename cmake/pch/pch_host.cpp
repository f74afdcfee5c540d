// The translation unit that makes this group's precompiled header.
