// Resource and control ids, shared by the resource script and the program.
#pragma once

#define IDD_QUENVALE_DIALOG 102
#define IDR_MAINFRAME 128
#define IDC_RESULT_FRAME 1000
#define IDC_SOURCE_FRAME 1001
