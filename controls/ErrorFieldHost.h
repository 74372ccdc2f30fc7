#pragma once
// The window that marks one of its fields as the faulty one, the field its
// check refused: the dialog base (CNewDialog) is one. The own edit control
// draws its frame in the marked colour while it is that field and has the
// focus.
class CErrorFieldHost
{
public:
    virtual ~CErrorFieldHost() = default;

    int m_errorCtrlId = 0;   ///< the field that failed validation; 0 none
};
