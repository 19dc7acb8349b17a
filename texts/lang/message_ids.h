// String IDs of VantorelShell.exe's string tables, shared by the language
// files (texts/lang/*.rc) and the code. A message that depends on a count
// has one ID per plural form: its base ID plus the PluralForm's value, named
// with the suffix _ONE, _FEW, _MANY or _OTHER; its four IDs stay reserved
// whichever forms a language uses. %1 to %9 are insertions, %% a percent
// sign.
#ifndef VANTOREL_TEXTS_LANG_MESSAGE_IDS_H_
#define VANTOREL_TEXTS_LANG_MESSAGE_IDS_H_

// Context-menu labels: the verbs' MUIVerb values name them as
// "@<VantorelShell.exe>,-<ID>".
#define IDS_MENU_BLOCK 100
#define IDS_MENU_RESTORE 101
#define IDS_MENU_BLOCK_FOLDER 102
#define IDS_MENU_RESTORE_FOLDER 103

// The title of every box and of the progress window (the product's name,
// "Vantorel" in every language), and the progress window's lines. %1, %2:
// numbers.
#define IDS_TITLE 200
#define IDS_PROGRESS_BLOCKING 201
#define IDS_PROGRESS_RESTORING 202
#define IDS_PROGRESS_CANCELLING 203
#define IDS_PROGRESS_WAITING 204
#define IDS_PROGRESS_COUNT 205

// How the boxes put their pieces together: two sentences in a row, lists of
// names ("a and b", "a, b and c": the first two joined by MIDDLE or, when
// they are all, by TWO; the last one by END), a name with its reason, a name
// with its folder, a list cut short (REST: %1 the names listed, joined by
// MIDDLE, %2 how many more, IDS_AND_MORE_*: "a, b and 3 more"), and the rest
// of a long list (%1 how many, %2 their list).
#define IDS_LIST_REST 209
#define IDS_SENTENCES 210
#define IDS_LIST_TWO 211
#define IDS_LIST_MIDDLE 212
#define IDS_LIST_END 213
#define IDS_NAMED_REASON 214
#define IDS_NAME_IN_FOLDER 215
#define IDS_AND_MORE_NAMED_ONE 216
#define IDS_AND_MORE_NAMED_FEW 217
#define IDS_AND_MORE_NAMED_MANY 218
#define IDS_AND_MORE_NAMED_OTHER 219

// The worker's box: what was done (%1 how many programs, %2 their names as
// a list); the headings of the lists of what was not (%1 how many programs
// or items).
#define IDS_BLOCKED_ONE 220
#define IDS_BLOCKED_FEW 221
#define IDS_BLOCKED_MANY 222
#define IDS_BLOCKED_OTHER 223
#define IDS_RESTORED_ONE 224
#define IDS_RESTORED_FEW 225
#define IDS_RESTORED_MANY 226
#define IDS_RESTORED_OTHER 227
#define IDS_ALREADY_BLOCKED_ONE 228
#define IDS_ALREADY_BLOCKED_FEW 229
#define IDS_ALREADY_BLOCKED_MANY 230
#define IDS_ALREADY_BLOCKED_OTHER 231
#define IDS_WAS_NOT_BLOCKED_ONE 232
#define IDS_WAS_NOT_BLOCKED_FEW 233
#define IDS_WAS_NOT_BLOCKED_MANY 234
#define IDS_WAS_NOT_BLOCKED_OTHER 235
#define IDS_NONE_BLOCKED 236
#define IDS_NONE_RESTORED 237
#define IDS_COULD_NOT_BLOCK_ONE 240
#define IDS_COULD_NOT_BLOCK_FEW 241
#define IDS_COULD_NOT_BLOCK_MANY 242
#define IDS_COULD_NOT_BLOCK_OTHER 243
#define IDS_COULD_NOT_RESTORE_ONE 244
#define IDS_COULD_NOT_RESTORE_FEW 245
#define IDS_COULD_NOT_RESTORE_MANY 246
#define IDS_COULD_NOT_RESTORE_OTHER 247
#define IDS_SKIPPED_ONE 248
#define IDS_SKIPPED_FEW 249
#define IDS_SKIPPED_MANY 250
#define IDS_SKIPPED_OTHER 251
#define IDS_CANCELLED_LEFT_ONE 252
#define IDS_CANCELLED_LEFT_FEW 253
#define IDS_CANCELLED_LEFT_MANY 254
#define IDS_CANCELLED_LEFT_OTHER 255

// The worker's box: why one item was not done (%1 an exit code, a Windows
// error number or the seconds netsh may take).
#define IDS_NO_RULE_TO_DELETE 260
#define IDS_ADD_FAILED 261
#define IDS_DELETE_FAILED 262
#define IDS_NETSH_DENIED 263
#define IDS_NETSH_NOT_FOUND 264
#define IDS_NETSH_NOT_STARTED 265
#define IDS_NETSH_NOT_STARTED_ERROR 266
#define IDS_NETSH_UNREAD 267
#define IDS_PATH_TOO_LONG 268
#define IDS_NOT_A_PROGRAM_PATH 269
#define IDS_REFUSED_FOLDER 270
#define IDS_REFUSED_MISSING 271
#define IDS_REFUSED_NOT_PROGRAM 272
#define IDS_REFUSED_SHORTCUT 273
#define IDS_REFUSED_UNREADABLE 274
#define IDS_REFUSED_LINK 275
// %1 the name of a rule of Vantorel's whose program cannot be put on netsh's
// command line as it is.
#define IDS_RULE_LEFT 256
// %1 the name of an enabled block rule that is not Vantorel's and still
// blocks the program after a restore.
#define IDS_STILL_BLOCKED_BY_RULE 257
#define IDS_NETSH_TIMED_OUT_ONE 276
#define IDS_NETSH_TIMED_OUT_FEW 277
#define IDS_NETSH_TIMED_OUT_MANY 278
#define IDS_NETSH_TIMED_OUT_OTHER 279

// The worker's box: warnings. %1 of the policy and firewall sentences is
// one of the places below.
#define IDS_ORDER_NOT_ENSURED 280
#define IDS_RULES_IGNORED 281
#define IDS_RULES_MAYBE_IGNORED 282
#define IDS_FIREWALL_OFF 283

// Where: the firewall profiles in use, by their kProfile* bits added to
// IDS_WHERE_ACTIVE_NOT_NAMED (domain 1, private 2, public 4); then the same
// for profiles whether in use or not, from IDS_WHERE_NOT_NAMED.
#define IDS_WHERE_ACTIVE_NOT_NAMED 288
#define IDS_WHERE_ACTIVE_DOMAIN 289
#define IDS_WHERE_ACTIVE_PRIVATE 290
#define IDS_WHERE_ACTIVE_DOMAIN_PRIVATE 291
#define IDS_WHERE_ACTIVE_PUBLIC 292
#define IDS_WHERE_ACTIVE_DOMAIN_PUBLIC 293
#define IDS_WHERE_ACTIVE_PRIVATE_PUBLIC 294
#define IDS_WHERE_ACTIVE_ALL 295
#define IDS_WHERE_NOT_NAMED 296
#define IDS_WHERE_DOMAIN 297
#define IDS_WHERE_PRIVATE 298
#define IDS_WHERE_DOMAIN_PRIVATE 299
#define IDS_WHERE_PUBLIC 300
#define IDS_WHERE_DOMAIN_PUBLIC 301
#define IDS_WHERE_PRIVATE_PUBLIC 302
#define IDS_WHERE_ALL 303

// The companion's own box, when it could not hand (part of) a selection to
// the worker: %1 how many selected items; the rest of a long list of names
// (also the end of a list cut short in the worker's box, IDS_LIST_REST);
// why Windows did not start the worker (%1 a Windows error number); a
// worker that ended before it began (%1 its exit status); a drop whose
// items could not be read.
#define IDS_TOO_LONG_ONE 320
#define IDS_TOO_LONG_FEW 321
#define IDS_TOO_LONG_MANY 322
#define IDS_TOO_LONG_OTHER 323
#define IDS_UNQUOTABLE_ONE 324
#define IDS_UNQUOTABLE_FEW 325
#define IDS_UNQUOTABLE_MANY 326
#define IDS_UNQUOTABLE_OTHER 327
#define IDS_NOTHING_DONE_ONE 328
#define IDS_NOTHING_DONE_FEW 329
#define IDS_NOTHING_DONE_MANY 330
#define IDS_NOTHING_DONE_OTHER 331
#define IDS_AND_MORE_ONE 332
#define IDS_AND_MORE_FEW 333
#define IDS_AND_MORE_MANY 334
#define IDS_AND_MORE_OTHER 335
#define IDS_ELEVATION_DENIED 336
#define IDS_SHELL_NOT_FOUND 337
#define IDS_ELEVATION_FAILED 338
#define IDS_WORKER_ENDED 339
#define IDS_SELECTION_UNREAD 340

// The fault box, when the companion stopped part way; the worker's
// watchdog's box, when Windows did not answer: before anything was changed,
// while netsh ran, after (the worker's box so far follows).
#define IDS_OUT_OF_MEMORY 350
#define IDS_FAULT 351
#define IDS_STALLED_BEFORE 352
#define IDS_STALLED_NETSH 353
#define IDS_STALLED_AFTER 354

// The folder verbs. The walk's progress window: %1 the programs found so
// far; the line shown once Cancel is pressed. The companion's box when the
// selected folders hold more programs than one selection may change: %1 the
// limit (the folders follow, one a line).
#define IDS_WALK_LOOKING_ONE 400
#define IDS_WALK_LOOKING_FEW 401
#define IDS_WALK_LOOKING_MANY 402
#define IDS_WALK_LOOKING_OTHER 403
#define IDS_WALK_STOPPING 404
#define IDS_OVER_LIMIT_ONE 408
#define IDS_OVER_LIMIT_FEW 409
#define IDS_OVER_LIMIT_MANY 410
#define IDS_OVER_LIMIT_OTHER 411

// The worker's box: a paragraph for each selected folder, its sentences
// joined by IDS_SENTENCES. NONE_FOUND: %1 the folder. FOUND: %1 how many
// programs were found, %2 the folder (its full path). The others: %1 how
// many of those programs (or, for UNREADABLE, of the entries in the folder;
// for AGAIN, of the folders skipped because the search had been in them).
#define IDS_FOLDER_NONE_FOUND 412
#define IDS_FOLDER_FOUND_ONE 416
#define IDS_FOLDER_FOUND_FEW 417
#define IDS_FOLDER_FOUND_MANY 418
#define IDS_FOLDER_FOUND_OTHER 419
#define IDS_FOLDER_BLOCKED_ONE 420
#define IDS_FOLDER_BLOCKED_FEW 421
#define IDS_FOLDER_BLOCKED_MANY 422
#define IDS_FOLDER_BLOCKED_OTHER 423
#define IDS_FOLDER_RESTORED_ONE 424
#define IDS_FOLDER_RESTORED_FEW 425
#define IDS_FOLDER_RESTORED_MANY 426
#define IDS_FOLDER_RESTORED_OTHER 427
#define IDS_FOLDER_ALREADY_BLOCKED_ONE 428
#define IDS_FOLDER_ALREADY_BLOCKED_FEW 429
#define IDS_FOLDER_ALREADY_BLOCKED_MANY 430
#define IDS_FOLDER_ALREADY_BLOCKED_OTHER 431
#define IDS_FOLDER_WAS_NOT_BLOCKED_ONE 432
#define IDS_FOLDER_WAS_NOT_BLOCKED_FEW 433
#define IDS_FOLDER_WAS_NOT_BLOCKED_MANY 434
#define IDS_FOLDER_WAS_NOT_BLOCKED_OTHER 435
#define IDS_FOLDER_NOT_BLOCKED_ONE 436
#define IDS_FOLDER_NOT_BLOCKED_FEW 437
#define IDS_FOLDER_NOT_BLOCKED_MANY 438
#define IDS_FOLDER_NOT_BLOCKED_OTHER 439
#define IDS_FOLDER_NOT_RESTORED_ONE 440
#define IDS_FOLDER_NOT_RESTORED_FEW 441
#define IDS_FOLDER_NOT_RESTORED_MANY 442
#define IDS_FOLDER_NOT_RESTORED_OTHER 443
#define IDS_FOLDER_CANCELLED_ONE 444
#define IDS_FOLDER_CANCELLED_FEW 445
#define IDS_FOLDER_CANCELLED_MANY 446
#define IDS_FOLDER_CANCELLED_OTHER 447
#define IDS_FOLDER_UNREADABLE_ONE 448
#define IDS_FOLDER_UNREADABLE_FEW 449
#define IDS_FOLDER_UNREADABLE_MANY 450
#define IDS_FOLDER_UNREADABLE_OTHER 451
#define IDS_FOLDER_AGAIN_ONE 452
#define IDS_FOLDER_AGAIN_FEW 453
#define IDS_FOLDER_AGAIN_MANY 454
#define IDS_FOLDER_AGAIN_OTHER 455

// The window that lists the programs Vantorel has rules for
// (VantorelShell.exe started without arguments): the list's label, its
// columns, a program's states, the buttons (an & marks the access key),
// the line shown instead of an empty list (NONE) or instead of the list when
// the firewall cannot answer (FIREWALL_UNREADABLE: %1 its HRESULT, eight
// hexadecimal digits), and the status line. OPEN_FAILED: %1 a program's
// file name, %2 an HRESULT in eight hexadecimal digits. READING and COUNT:
// %1 how many programs; STATE_UNAVAILABLE: a program whose drive or
// share does not answer now, so that whether it exists cannot be told; ROWS_COPIED: how many rows were copied.
#define IDS_WINDOW_LIST_LABEL 460
#define IDS_COLUMN_PROGRAM 461
#define IDS_COLUMN_FOLDER 462
#define IDS_COLUMN_STATE 463
// The column of each program file's own description (its version record's).
#define IDS_COLUMN_DESCRIPTION 544
#define IDS_STATE_BLOCKED 464
#define IDS_STATE_SWITCHED_OFF 465
#define IDS_STATE_LIMITED 466
#define IDS_STATE_MISSING 467
#define IDS_STATE_UNAVAILABLE 477
#define IDS_STATE_FIREWALL_OFF 479
#define IDS_STATE_RULES_IGNORED 496
// %1 a program's state, %2 the name of a rule that is not Vantorel's and
// blocks it too.
#define IDS_STATE_OTHER_RULE 497
// A program's state while its file is being looked at.
#define IDS_STATE_CHECKING 498
// The status line while the window's own block runs; the list's menu.
#define IDS_WINDOW_BLOCKING 499
#define IDS_MENU_BLOCK_FULLY 456
#define IDS_MENU_COPY_PATH 457
// The window's block: its button, the file dialog's title and file type.
#define IDS_BUTTON_BLOCK 458
#define IDS_DIALOG_BLOCK_TITLE 459
#define IDS_FILTER_PROGRAMS 508
// What the window's empty filter box says it is for.
#define IDS_FILTER_CUE 511
// Below IDS_WINDOW_NONE: how to block a program; %1 the window's button,
// %2 Explorer's entry (on Windows 11 under "Show more options").
#define IDS_WINDOW_HOW_TO_BLOCK 509
#define IDS_WINDOW_HOW_TO_BLOCK_11 510
// The window's questions before a change: %1 how many programs.
#define IDS_ASK_RESTORE_ONE 500
#define IDS_ASK_RESTORE_FEW 501
#define IDS_ASK_RESTORE_MANY 502
#define IDS_ASK_RESTORE_OTHER 503
#define IDS_ASK_REMOVE_MISSING_ONE 504
#define IDS_ASK_REMOVE_MISSING_FEW 505
#define IDS_ASK_REMOVE_MISSING_MANY 506
#define IDS_ASK_REMOVE_MISSING_OTHER 507
#define IDS_BUTTON_RESTORE 468
#define IDS_BUTTON_OPEN_LOCATION 469
#define IDS_BUTTON_SELECT_MISSING 470
#define IDS_BUTTON_REFRESH 471
#define IDS_WINDOW_NONE 472
#define IDS_FIREWALL_UNREADABLE 473
#define IDS_OPEN_FAILED 474
#define IDS_NO_MISSING 475
#define IDS_WINDOW_RESTORING 476
#define IDS_WINDOW_RESTORE_QUEUED 478
#define IDS_WINDOW_READING_ONE 480
#define IDS_WINDOW_READING_FEW 481
#define IDS_WINDOW_READING_MANY 482
#define IDS_WINDOW_READING_OTHER 483
#define IDS_WINDOW_COUNT_ONE 484
#define IDS_WINDOW_COUNT_FEW 485
#define IDS_WINDOW_COUNT_MANY 486
#define IDS_WINDOW_COUNT_OTHER 487
#define IDS_ROWS_COPIED_ONE 492
#define IDS_ROWS_COPIED_FEW 493
#define IDS_ROWS_COPIED_MANY 494
#define IDS_ROWS_COPIED_OTHER 495

// The window's Properties (in the list's menu; Alt+Enter), and what a row
// says of the rule that limits it. STATE_LIMITED_BY, STATE_SWITCHED_OFF_LIMITED:
// %1 one or two LIMIT_* phrases (joined by IDS_LIST_MIDDLE, an ellipsis where there
// are more). LIMIT_NOT_WHERE: %1 one of the IDS_WHERE_* places (the
// profiles the rule leaves out). LIMIT_PROTOCOL: %1 a protocol's name;
// LIMIT_PORT, LIMIT_PORTS: %1 a protocol's name, %2 one port, or a list or
// range of them. LIMIT_SERVICE: %1 a service's name. PROTOCOL_NUMBER: %1 the
// number of a protocol without a name.
#define IDS_MENU_PROPERTIES 512
#define IDS_STATE_LIMITED_BY 513
#define IDS_STATE_SWITCHED_OFF_LIMITED 514
#define IDS_LIMIT_NOT_WHERE 515
#define IDS_LIMIT_PROTOCOL 516
#define IDS_LIMIT_PORT 517
#define IDS_LIMIT_PORTS 518
#define IDS_LIMIT_SOME_PORTS 519
#define IDS_LIMIT_REMOTE_ADDRESSES 520
#define IDS_LIMIT_LOCAL_ADDRESSES 521
#define IDS_LIMIT_INTERFACES 522
#define IDS_LIMIT_SERVICE 523
#define IDS_LIMIT_SERVICES 524
#define IDS_LIMIT_PACKAGE 525
#define IDS_LIMIT_USERS 526
#define IDS_LIMIT_SECURITY 527
#define IDS_PROTOCOL_NUMBER 528
// The Properties box: a line for each of a rule's fields that narrow it,
// %1 the field's value as the firewall gives it (RULE: the rule's name;
// WHERE: one of the IDS_WHERE_* places, the profiles it applies in;
// SECURITY: its SecureFlags number); OTHER_RULE: %1 the name of a rule not
// Vantorel's that blocks the program too.
#define IDS_PROPS_RULE 529
#define IDS_PROPS_WHERE 530
#define IDS_PROPS_PROTOCOL 531
#define IDS_PROPS_REMOTE_PORTS 532
#define IDS_PROPS_LOCAL_PORTS 533
#define IDS_PROPS_REMOTE_ADDRESSES 534
#define IDS_PROPS_LOCAL_ADDRESSES 535
#define IDS_PROPS_INTERFACES 536
#define IDS_PROPS_SERVICE 537
#define IDS_PROPS_SERVICES 538
#define IDS_PROPS_PACKAGE 539
#define IDS_PROPS_USERS 540
#define IDS_PROPS_SECURITY 541
#define IDS_PROPS_OTHER_RULE 542
#define IDS_PROPS_ICMP_TYPES 543
// The window's Retry, in the notice that says the firewall could not be
// read; the removal of the rules of programs that no longer exist: the
// progress window's line, the window's status line while it runs, and the
// worker's box (REMOVED and NO_RULE_LEFT: %1 how many programs, %2 their
// names as a list; COULD_NOT_REMOVE: the heading of the programs some rule
// was left for, %1 how many; REMOVE_NO_RULE and REMOVE_OTHER_RULE: why, %1
// of OTHER_RULE the name of an enabled block rule that is not Vantorel's).
#define IDS_BUTTON_RETRY 560
#define IDS_PROGRESS_REMOVING 561
#define IDS_WINDOW_REMOVING 562
#define IDS_NONE_REMOVED 563
#define IDS_REMOVE_NO_RULE 564
#define IDS_REMOVE_OTHER_RULE 565
#define IDS_REMOVED_ONE 568
#define IDS_REMOVED_FEW 569
#define IDS_REMOVED_MANY 570
#define IDS_REMOVED_OTHER 571
#define IDS_NO_RULE_LEFT_ONE 572
#define IDS_NO_RULE_LEFT_FEW 573
#define IDS_NO_RULE_LEFT_MANY 574
#define IDS_NO_RULE_LEFT_OTHER 575
#define IDS_COULD_NOT_REMOVE_ONE 576
#define IDS_COULD_NOT_REMOVE_FEW 577
#define IDS_COULD_NOT_REMOVE_MANY 578
#define IDS_COULD_NOT_REMOVE_OTHER 579

#endif  // VANTOREL_TEXTS_LANG_MESSAGE_IDS_H_
