# The COM classes of the Explorer companion, one per verb: fixed for every
# version, since Explorer finds them through the verbs' DropTarget values.
set(VANTOREL_BLOCK_CLASS_ID "{4CAF44A4-3F56-44A3-A687-0E4CE11CC9EE}")
set(VANTOREL_UNBLOCK_CLASS_ID "{685E430B-CF0B-4072-84A4-D6C0C4248BB3}")
