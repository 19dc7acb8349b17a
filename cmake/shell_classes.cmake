# The COM classes of the Explorer companion, one per verb (on programs, and on
# folders for the programs in them): fixed for every
# version, since Explorer finds them through the verbs' DropTarget values.
set(VANTOREL_BLOCK_CLASS_ID "{4CAF44A4-3F56-44A3-A687-0E4CE11CC9EE}")
set(VANTOREL_UNBLOCK_CLASS_ID "{685E430B-CF0B-4072-84A4-D6C0C4248BB3}")
set(VANTOREL_BLOCK_FOLDER_CLASS_ID "{8E1B2C57-6D0A-4F39-9B3E-2A7C5D41E0F6}")
set(VANTOREL_UNBLOCK_FOLDER_CLASS_ID "{C3F09A6E-15B8-4E72-A0D4-7B9E6F2385C1}")
# The Windows 11 context menu's command handler (IExplorerCommand), served in
# process by VantorelMenu.dll and declared by the sparse package.
set(VANTOREL_MENU_CLASS_ID "{C4F67DDF-CDFD-4336-8E50-1253CBC287A5}")
