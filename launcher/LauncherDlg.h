// The launcher's dialog: two player names, "Spiel starten" and "Verlassen".
#pragma once

#include "winlayer.h"

class CLauncherDlg : public CDialog {
public:
    explicit CLauncherDlg(CWnd* pParent = nullptr);

    // True when the last click on "Spiel starten" wrote the names but could not start the game.
    bool GameStartFailed() const { return m_gameStartFailed; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Enter in a name field arrives here and does nothing: neither button is the default.
    void OnOK() override;

    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnQuit();
    afx_msg void OnStartGame();
    afx_msg void OnUpdatePlayer1Name();
    afx_msg void OnUpdatePlayer2Name();

    CString m_player1Name;
    CString m_player2Name;
    HICON m_hIcon;
    CBitmap m_background;
    bool m_player1Entered;
    bool m_player2Entered;
    CButton m_startButton;
    bool m_gameStartFailed;

    DECLARE_MESSAGE_MAP()
};
