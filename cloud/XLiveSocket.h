#pragma once
// XLiveSocket: the live-sync socket of the cloud drive. After connecting it
// subscribes with the drive client's login token; every change message that
// another client of the same drive publishes on the drive's channel is
// posted to the main window (UICMD_LIVESYNC), which hands it to the
// synchronised tables on the user-interface thread. The subscribe frame's
// token never reaches the log.
#include "cloud/XWebSocket.h"

class XJsonValue;

class XLiveSocket : public XWebSocket {
public:
    XLiveSocket() = default;
    ~XLiveSocket() override;

    /// Stops a running worker, takes \p channel and \p token and starts on
    /// the live-sync address.
    bool StartSession(int32_t channel, const CString& token);
    void OnConnected() override;
    void OnMessage(const CString& text) override;
    /// A parsed message: a change of another client on this channel is
    /// posted to the main window; everything else is dropped. True when posted.
    bool Dispatch(const XJsonValue& message);

    int32_t GetChannel() const { return m_channel; }

protected:
    CString MaskForLog(const CString& text) const override;

private:
    int32_t m_channel = 0;
    CString m_token;
};
