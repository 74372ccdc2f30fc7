#include "cloud/XLiveSocket.h"

#include "cloud/CloudService.h"
#include "cloud/DriveClient.h"
#include "foundation/JsonValue.h"
#include "foundation/MainWndBridge.h"

XLiveSocket::~XLiveSocket()
{
    // The worker reads the token: it ends before the token goes.
    Stop();
}

bool XLiveSocket::StartSession(int32_t channel, const CString& token)
{
    Stop();
    m_channel = channel;
    m_token = token;
    return Start(GetCloudEndpoints().liveSync);
}

void XLiveSocket::OnConnected()
{
    if (m_token.IsEmpty())
        return;
    XJsonValue subscribe;
    subscribe.SetMemberString("op", "subscribe");
    subscribe.SetMemberString("token", m_token);
    const CString text = subscribe.ToJson();
    if (!text.IsEmpty() && m_connected)
        Send(text);
}

void XLiveSocket::OnMessage(const CString& text)
{
    XJsonValue message;
    XJsonLimit limit;
    if (!message.ParseAnsi(text, limit)) {
        if (limit.reached)
            Log("-- the message holds more than any change of the drive: not read");
        return;
    }
    Dispatch(message);
}

bool XLiveSocket::Dispatch(const XJsonValue& message)
{
    if (!message.HasMember("channelName") || !message.HasMember("data"))
        return false;   // the server's answers on the subscription need nothing
    if (message["channelName"].GetInt() != m_channel)
        return false;
    const XJsonValue& data = message["data"];
    if (data["from"].ToString() == GetCloudClientId())
        return false;   // a change this program made itself
    return PostJsonToMainWnd(data, UICMD_LIVESYNC);
}

CString XLiveSocket::MaskForLog(const CString& text) const
{
    CString masked = XWebSocket::MaskForLog(text);
    if (!m_token.IsEmpty())
        masked.Replace(m_token, "****");
    return masked;
}
