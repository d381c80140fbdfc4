// Resource ids of the launcher, shared by its resource script and its code.
#pragma once

#define IDD_ABOUT 100
#define IDS_ABOUT_ENTRY 101
#define IDD_LAUNCHER 102
#define IDI_LAUNCHER 128
#define IDB_BACKGROUND 138
#define IDC_QUIT 1000
#define IDC_PLAYER2_LABEL 1001
#define IDC_PLAYER1_LABEL 1002
#define IDC_PLAYER1_NAME 1003
#define IDC_PLAYER2_NAME 1004
#define IDC_START_GAME 1005
#define IDM_ABOUT 0x0010
