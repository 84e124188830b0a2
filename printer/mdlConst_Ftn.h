// Feature ids: one constant per feature, whose value is its own text ("FTNNo_" + name).
#pragma once

// A feature check compares texts, never constants: an id built at run time finds its feature as well.
// What each feature means, and for which models it holds, is in the feature table (mdlGlobalFTN.cpp).

// Media, sensors, print head and cutter
inline constexpr char FTNNo_IsRibbon[] = "FTNNo_IsRibbon";
// The text of the id before this one, "FTNNo_IsRibbon" with 14 characters, is also the start of
// this one, which goes on with "_Cmb1" to 19. A comparison has to run to the end of both texts; a
// test of the first 14 characters alone would take one feature for the other. The same holds for
// other pairs in this list, such as FTNNo_Wmqyl and FTNNo_Wmqyl_Set.
inline constexpr char FTNNo_IsRibbon_Cmb1[] = "FTNNo_IsRibbon_Cmb1";
inline constexpr char FTNNo_IsScreenFile[] = "FTNNo_IsScreenFile";
// Each id is a char array sized by its literal: "FTNNo_HLCD" has 10 characters, so sizeof gives 11
// with the closing zero. Being inline, it is one object for all sources that include the header,
// and a pointer to it stays valid for the whole run.
inline constexpr char FTNNo_HLCD[] = "FTNNo_HLCD";
inline constexpr char FTNNo_TearOff_NotVisible[] = "FTNNo_TearOff_NotVisible";
inline constexpr char FTNNo_PaperWidth_1[] = "FTNNo_PaperWidth_1";
inline constexpr char FTNNo_ZdzccdType1[] = "FTNNo_ZdzccdType1";
// This id and the one before share their first 12 characters and part at the 13th, "f" here
// against "T" there. They are two separate features, and a check of one tells nothing about the
// other.
inline constexpr char FTNNo_ZdzccdfwType1[] = "FTNNo_ZdzccdfwType1";
// The double underscore and the ending "02_IsN" are plain characters of the id. Nothing here turns
// "IsN" into a negative answer; whether the feature holds for a model comes from the feature
// table.
inline constexpr char FTNNo_HeatAdj_SupportStyle__02_IsN[] = "FTNNo_HeatAdj_SupportStyle__02_IsN";
inline constexpr char FTNNo_ReprintAfterError_SupportStyle__01_IsY[] = "FTNNo_ReprintAfterError_SupportStyle__01_IsY";
// It differs from the id before in the number as well as the last letter. Nothing in these
// definitions makes one the opposite of the other, so a change to one table entry does not carry
// over to the other.
inline constexpr char FTNNo_ReprintAfterError_SupportStyle__02_IsN[] = "FTNNo_ReprintAfterError_SupportStyle__02_IsN";
inline constexpr char FTNNo_CutTimes[] = "FTNNo_CutTimes";
inline constexpr char FTNNo_Wmqyl[] = "FTNNo_Wmqyl";
inline constexpr char FTNNo_Wmqyl_Set[] = "FTNNo_Wmqyl_Set";
inline constexpr char FTNNo_PaperSensor_Check1[] = "FTNNo_PaperSensor_Check1";
inline constexpr char FTNNo_PaperSensor_Cmb1[] = "FTNNo_PaperSensor_Cmb1";
inline constexpr char FTNNo_PaperSensor_Cmb2[] = "FTNNo_PaperSensor_Cmb2";
// An id built as "FTNNo_PaperSensor_Cmb" plus a digit meets a constant for 1, 2 and 3; with 4 it
// gives a text that no constant here has.
inline constexpr char FTNNo_PaperSensor_Cmb3[] = "FTNNo_PaperSensor_Cmb3";
inline constexpr char FTNNo_SensorSelect_Type1[] = "FTNNo_SensorSelect_Type1";
inline constexpr char FTNNo_SensorSelect_PaperS_1[] = "FTNNo_SensorSelect_PaperS_1";
inline constexpr char FTNNo_ZHeadClose_PaperS_1[] = "FTNNo_ZHeadClose_PaperS_1";
// There is no shorter id ending in "PaperS_2". Code that swaps the 1 of FTNNo_ZHeadClose_PaperS_1
// for a 2 does not arrive at this text, because "_continuous_1" has to follow. The ZMediaPowerUp
// pair below is built the same way.
inline constexpr char FTNNo_ZHeadClose_PaperS_2_continuous_1[] = "FTNNo_ZHeadClose_PaperS_2_continuous_1";
inline constexpr char FTNNo_ZMediaPowerUp_PaperS_1[] = "FTNNo_ZMediaPowerUp_PaperS_1";
inline constexpr char FTNNo_ZMediaPowerUp_PaperS_2_continuous_1[] = "FTNNo_ZMediaPowerUp_PaperS_2_continuous_1";
// The part after "FTNNo_" starts with a lower-case "c" and has a 2 after "PowerUp", unlike the two
// ids before it. Copy the spelling exactly, since the text is what identifies the feature.
inline constexpr char FTNNo_cmbZMediaPowerUp2_SupportStyle__02_IsN[] = "FTNNo_cmbZMediaPowerUp2_SupportStyle__02_IsN";
// This id stands after longer ones that begin with it. The order of the definitions has no effect,
// as they are separate constants and not rows that are searched in turn.
inline constexpr char FTNNo_ZHeadClose[] = "FTNNo_ZHeadClose";

// Print modes, emulation and speed
inline constexpr char FTNNo_BlType1[] = "FTNNo_BlType1";
inline constexpr char FTNNo_BlType2[] = "FTNNo_BlType2";
inline constexpr char FTNNo_BlType3[] = "FTNNo_BlType3";
inline constexpr char FTNNo_BlType4[] = "FTNNo_BlType4";
// This one leaves the numbered row: a loop that appends 1 to 4 to "FTNNo_BlType" meets the four
// ids above but not this one, which has to be asked for by its full text.
inline constexpr char FTNNo_BlType__ContainsCutter_Roll[] = "FTNNo_BlType__ContainsCutter_Roll";
inline constexpr char FTNNo_ZljType1[] = "FTNNo_ZljType1";
inline constexpr char FTNNo_ZljType2[] = "FTNNo_ZljType2";
inline constexpr char FTNNo_ZljType_UseDefTypeIsN[] = "FTNNo_ZljType_UseDefTypeIsN";
// Five ids share the frame "FTNNo_Zlj_", a word and "_GetAndSetIsY". The words are Auto, Tspl,
// Epl, Zpl and Dpl, with just the first letter in upper case, so an id built from "ZPL" would be a
// different text from the one defined below.
inline constexpr char FTNNo_Zlj_Auto_GetAndSetIsY[] = "FTNNo_Zlj_Auto_GetAndSetIsY";
inline constexpr char FTNNo_Zlj_Tspl_GetAndSetIsY[] = "FTNNo_Zlj_Tspl_GetAndSetIsY";
inline constexpr char FTNNo_Zlj_Epl_GetAndSetIsY[] = "FTNNo_Zlj_Epl_GetAndSetIsY";
inline constexpr char FTNNo_Zlj_Zpl_GetAndSetIsY[] = "FTNNo_Zlj_Zpl_GetAndSetIsY";
inline constexpr char FTNNo_Zlj_Dpl_GetAndSetIsY[] = "FTNNo_Zlj_Dpl_GetAndSetIsY";
// The middle part is "Support" and not "SupportStyle" as in many other ids with a number and a Y
// or N ending. A pattern written for those does not produce this text.
inline constexpr char FTNNo_ProtocolType_Auto_Support__01_IsY[] = "FTNNo_ProtocolType_Auto_Support__01_IsY";
inline constexpr char FTNNo_Zlj_Show2Print_UseIsN[] = "FTNNo_Zlj_Show2Print_UseIsN";
inline constexpr char FTNNo_SpeedType1[] = "FTNNo_SpeedType1";
inline constexpr char FTNNo_SpeedType2[] = "FTNNo_SpeedType2";
// The digits are characters of the id and are not read as numbers here. Leading zeros count:
// "From0To12" would name another feature.
inline constexpr char FTNNo_PrintSpeed_WithNoDpi__AA_From0000To0012[] = "FTNNo_PrintSpeed_WithNoDpi__AA_From0000To0012";

// Ports and interfaces
inline constexpr char FTNNo_PortType1[] = "FTNNo_PortType1";
// The three port ids from here end in "__N", not in "_IsN", and spell their middle words Com, ETH
// and Wifi.
inline constexpr char FTNNo_Port_ComType1__N[] = "FTNNo_Port_ComType1__N";
inline constexpr char FTNNo_Port_ETHType1__N[] = "FTNNo_Port_ETHType1__N";
inline constexpr char FTNNo_Port_WifiType1__N[] = "FTNNo_Port_WifiType1__N";
inline constexpr char FTNNo_DataBits[] = "FTNNo_DataBits";
inline constexpr char FTNNo_FlowControl_ValuesType1[] = "FTNNo_FlowControl_ValuesType1";
// The spelling is "eth" here, "ETH" in the port id above and "Eth" in
// FTNNo_SW_Eth_SupportStyle__01_IsN further down. A text search for one of them has to ignore case
// to find the others.
inline constexpr char FTNNo_eth_Switch_1[] = "FTNNo_eth_Switch_1";
// The number 2 does not imply a first variant: no id with "CmdType1" is defined in this list.
inline constexpr char FTNNo_eth_Switch_CmdType2[] = "FTNNo_eth_Switch_CmdType2";
inline constexpr char FTNNo_NetOrWifiSwitchOn__Type1[] = "FTNNo_NetOrWifiSwitchOn__Type1";
inline constexpr char FTNNo_wlan_Switch_1[] = "FTNNo_wlan_Switch_1";
inline constexpr char FTNNo_wlan_key_require_1[] = "FTNNo_wlan_key_require_1";
inline constexpr char FTNNo_wlan_WifiNameCode_1[] = "FTNNo_wlan_WifiNameCode_1";
inline constexpr char FTNNo_wlan_WifiNameCode_2[] = "FTNNo_wlan_WifiNameCode_2";
inline constexpr char FTNNo_WifiMacAddr_SupportStyle__02_IsN[] = "FTNNo_WifiMacAddr_SupportStyle__02_IsN";
inline constexpr char FTNNo_Bluetooth_0_tabBT[] = "FTNNo_Bluetooth_0_tabBT";
inline constexpr char FTNNo_Bluetooth_0_Switch_1[] = "FTNNo_Bluetooth_0_Switch_1";
inline constexpr char FTNNo_Bluetooth_0_Name[] = "FTNNo_Bluetooth_0_Name";
// No underscore stands before the number, while FTNNo_wlan_WifiNameCode_1 has one. Code that
// builds both ids from a number needs a separate frame for each.
inline constexpr char FTNNo_Bluetooth_0_NameCode1[] = "FTNNo_Bluetooth_0_NameCode1";
inline constexpr char FTNNo_Bluetooth_0_NameCode2[] = "FTNNo_Bluetooth_0_NameCode2";
inline constexpr char FTNNo_Bluetooth_0_Pwd[] = "FTNNo_Bluetooth_0_Pwd";
inline constexpr char FTNNo_Bluetooth_0_Mac[] = "FTNNo_Bluetooth_0_Mac";
// This id lacks the "Bluetooth_0_" start of its neighbours, so a search for that start passes over
// it. It is also a different feature from FTNNo_Bluetooth_0_SimplePairing on the following line.
inline constexpr char FTNNo_BtSimplePairing_SupportStyle__01_IsY[] = "FTNNo_BtSimplePairing_SupportStyle__01_IsY";
inline constexpr char FTNNo_Bluetooth_0_SimplePairing[] = "FTNNo_Bluetooth_0_SimplePairing";
inline constexpr char FTNNo_Bluetooth_0_MultiConn[] = "FTNNo_Bluetooth_0_MultiConn";
inline constexpr char FTNNo_Bluetooth_0_Randomaddr[] = "FTNNo_Bluetooth_0_Randomaddr";
inline constexpr char FTNNo_Bluetooth_0_Svcmask[] = "FTNNo_Bluetooth_0_Svcmask";
inline constexpr char FTNNo_Bluetooth_0_Version[] = "FTNNo_Bluetooth_0_Version";
inline constexpr char FTNNo_Bluetooth_0_EnterOta[] = "FTNNo_Bluetooth_0_EnterOta";
inline constexpr char FTNNo_Bluetooth_0_ParaReset[] = "FTNNo_Bluetooth_0_ParaReset";
inline constexpr char FTNNo_Bluetooth_0_SetBTFun[] = "FTNNo_Bluetooth_0_SetBTFun";

// Pages, buttons and menus of the main window
inline constexpr char FTNNo_tabComSet2_0[] = "FTNNo_tabComSet2_0";
inline constexpr char FTNNo_tabDPL_0__N[] = "FTNNo_tabDPL_0__N";
inline constexpr char FTNNo_IntelligentVar_Tab[] = "FTNNo_IntelligentVar_Tab";
inline constexpr char FTNNo_RfidTest_SupportStyle__01_IsY[] = "FTNNo_RfidTest_SupportStyle__01_IsY";
inline constexpr char FTNNo_AdvancedSettings_0[] = "FTNNo_AdvancedSettings_0";
inline constexpr char FTNNo_btnMore_0[] = "FTNNo_btnMore_0";
inline constexpr char FTNNo_mitemDownPaperRollKey[] = "FTNNo_mitemDownPaperRollKey";
inline constexpr char FTNNo_DownloadEnvVar_0[] = "FTNNo_DownloadEnvVar_0";
inline constexpr char FTNNo_CutTest[] = "FTNNo_CutTest";
inline constexpr char FTNNo_BuzzerTest[] = "FTNNo_BuzzerTest";
inline constexpr char FTNNo_N_PrintTestPage[] = "FTNNo_N_PrintTestPage";
inline constexpr char FTNNo_N_BlackStudy[] = "FTNNo_N_BlackStudy";
// The letter in front is the whole difference from the id before. The two are looked up
// separately, so neither answer can be worked out by negating the other without checking both
// table entries.
inline constexpr char FTNNo_Y_BlackStudy[] = "FTNNo_Y_BlackStudy";
inline constexpr char FTNNo_N_LabelStudy[] = "FTNNo_N_LabelStudy";
inline constexpr char FTNNo_Y_LabelStudy[] = "FTNNo_Y_LabelStudy";
inline constexpr char FTNNo_HavePaperAutoLearn_SupportStyle__01_IsY[] = "FTNNo_HavePaperAutoLearn_SupportStyle__01_IsY";
// The contrast with the id before lies in "Have" and "No" at the front; both end in "01_IsY". The
// ending alone therefore does not tell the two apart.
inline constexpr char FTNNo_NoPaperAutoLearn_SupportStyle__01_IsY[] = "FTNNo_NoPaperAutoLearn_SupportStyle__01_IsY";
inline constexpr char FTNNo_btnDisplayLang[] = "FTNNo_btnDisplayLang";

// Reading and writing parameters, identity and clock
inline constexpr char FTNNo_GetParaOfZpl_SupportStyle__02_IsN[] = "FTNNo_GetParaOfZpl_SupportStyle__02_IsN";
inline constexpr char FTNNo_GetParaDpl_SupportStyle__02_IsN[] = "FTNNo_GetParaDpl_SupportStyle__02_IsN";
inline constexpr char FTNNo_GetPara_Comm_SupportStyle__02_IsN[] = "FTNNo_GetPara_Comm_SupportStyle__02_IsN";
inline constexpr char FTNNo_DO_unlock_para__01_IsY[] = "FTNNo_DO_unlock_para__01_IsY";
// The doubled "DO_" is part of both the identifier and the text. Shortening just one of them still
// compiles, but the identifier and its text would no longer agree.
inline constexpr char FTNNo_DO_DO_save_param_zone__01_IsY[] = "FTNNo_DO_DO_save_param_zone__01_IsY";
inline constexpr char FTNNo_CleanBufWhenSaveParaFinishStyle__01_IsY[] = "FTNNo_CleanBufWhenSaveParaFinishStyle__01_IsY";
inline constexpr char FTNNo_SetSuccTipType1[] = "FTNNo_SetSuccTipType1";
inline constexpr char FTNNo_DplControlCodes_ValueSome__01_custom_IsY[] = "FTNNo_DplControlCodes_ValueSome__01_custom_IsY";
// Four ids differ only in Soh, Stx, Cr and Cntby, so a model can have a different answer for each.
// The R and W parts sit in one text, which means that one check answers for both together.
inline constexpr char FTNNo_DplUserCodeSoh_GetAndSetStyle__01_RIsY_WIsY[] = "FTNNo_DplUserCodeSoh_GetAndSetStyle__01_RIsY_WIsY";
inline constexpr char FTNNo_DplUserCodeStx_GetAndSetStyle__01_RIsY_WIsY[] = "FTNNo_DplUserCodeStx_GetAndSetStyle__01_RIsY_WIsY";
inline constexpr char FTNNo_DplUserCodeCr_GetAndSetStyle__01_RIsY_WIsY[] = "FTNNo_DplUserCodeCr_GetAndSetStyle__01_RIsY_WIsY";
inline constexpr char FTNNo_DplUserCodeCntby_GetAndSetStyle__01_RIsY_WIsY[] = "FTNNo_DplUserCodeCntby_GetAndSetStyle__01_RIsY_WIsY";
inline constexpr char FTNNo_PrtModel_0[] = "FTNNo_PrtModel_0";
// Here 01 goes with "IsN", whereas in FTNNo_ReprintAfterError_SupportStyle__01_IsY it goes with
// "IsY". The letter cannot be derived from the number.
inline constexpr char FTNNo_PrtModelB_0_SupportStyle__01_IsN[] = "FTNNo_PrtModelB_0_SupportStyle__01_IsN";
inline constexpr char FTNNo_SW_Eth_SupportStyle__01_IsN[] = "FTNNo_SW_Eth_SupportStyle__01_IsN";
inline constexpr char FTNNo_SW_Com_SupportStyle__01_IsN[] = "FTNNo_SW_Com_SupportStyle__01_IsN";
inline constexpr char FTNNo_Rtc_SetIsY[] = "FTNNo_Rtc_SetIsY";

// Downloads and files on the printer
inline constexpr char FTNNo_DownloadFonts_0_RE1[] = "FTNNo_DownloadFonts_0_RE1";
inline constexpr char FTNNo_DownloadFonts_0_PrtTestTxt1[] = "FTNNo_DownloadFonts_0_PrtTestTxt1";
inline constexpr char FTNNo_DownloadFonts_0_PrtTestTxt2[] = "FTNNo_DownloadFonts_0_PrtTestTxt2";
inline constexpr char FTNNo_DownloadFonts_0_PrtTestTxtCi1[] = "FTNNo_DownloadFonts_0_PrtTestTxtCi1";
inline constexpr char FTNNo_DownloadDFUType1[] = "FTNNo_DownloadDFUType1";
inline constexpr char FTNNo_DownloadDFU_Ota[] = "FTNNo_DownloadDFU_Ota";
// The four ids that follow all begin with this complete text, so matching by prefix would mix up
// five features.
inline constexpr char FTNNo_DownloadFontLib_0[] = "FTNNo_DownloadFontLib_0";
inline constexpr char FTNNo_DownloadFontLib_0_Type1[] = "FTNNo_DownloadFontLib_0_Type1";
inline constexpr char FTNNo_DownloadFontLib_0_Type2[] = "FTNNo_DownloadFontLib_0_Type2";
inline constexpr char FTNNo_DownloadFontLib_0_Filter1[] = "FTNNo_DownloadFontLib_0_Filter1";
inline constexpr char FTNNo_DownloadFontLib_0_Filter2[] = "FTNNo_DownloadFontLib_0_Filter2";
// It begins with "DownFontLib", not "DownloadFontLib" like the group above. The 15 is text:
// changing the digits renames the feature and sets no time by itself.
inline constexpr char FTNNo_DownFontLib__PacketData_Write_After_SleepTime__Time15[] = "FTNNo_DownFontLib__PacketData_Write_After_SleepTime__Time15";
inline constexpr char FTNNo_GetSpace_SupportStyle__02_IsN[] = "FTNNo_GetSpace_SupportStyle__02_IsN";
inline constexpr char FTNNo_Tmp_FileNameWithPPLStyle__01_IsN[] = "FTNNo_Tmp_FileNameWithPPLStyle__01_IsN";
inline constexpr char FTNNo_Tmp_Find_FileNameWithPPLStyle__01_IsN[] = "FTNNo_Tmp_Find_FileNameWithPPLStyle__01_IsN";
inline constexpr char FTNNo_Tmp_DelCur_PrtResStyle__01_IsN[] = "FTNNo_Tmp_DelCur_PrtResStyle__01_IsN";
inline constexpr char FTNNo_Tmp_Down_CleanBufWhenFinishStyle__01_IsY[] = "FTNNo_Tmp_Down_CleanBufWhenFinishStyle__01_IsY";
inline constexpr char FTNNo_Tmp_AutoTmp_SupportStyle__02_IsN[] = "FTNNo_Tmp_AutoTmp_SupportStyle__02_IsN";
inline constexpr char FTNNo_Tmp_AutoTmp_Find_ValueMultiStyle__01_Multi[] = "FTNNo_Tmp_AutoTmp_Find_ValueMultiStyle__01_Multi";
// It is the text of FTNNo_Tmp_DelCur_PrtResStyle__01_IsN with "AutoTmp_" put in after "Tmp_". Both
// are checked separately.
inline constexpr char FTNNo_Tmp_AutoTmp_DelCur_PrtResStyle__01_IsN[] = "FTNNo_Tmp_AutoTmp_DelCur_PrtResStyle__01_IsN";
// From here the spelling is "AutoTemp", directly after "FTNNo_"; the ids above write
// "Tmp_AutoTmp". Look for both when tracing where these features are used.
inline constexpr char FTNNo_AutoTemp_Filter1[] = "FTNNo_AutoTemp_Filter1";
inline constexpr char FTNNo_AutoTemp_Switch1[] = "FTNNo_AutoTemp_Switch1";
inline constexpr char FTNNo_AutoTemp_FileNType1[] = "FTNNo_AutoTemp_FileNType1";
inline constexpr char FTNNo_AutoTemp_DownRetOk1[] = "FTNNo_AutoTemp_DownRetOk1";
inline constexpr char FTNNo_AutoTemp_DownOkSearch1[] = "FTNNo_AutoTemp_DownOkSearch1";
inline constexpr char FTNNo_AutoTemp_GetType1[] = "FTNNo_AutoTemp_GetType1";
inline constexpr char FTNNo_AutoTemp_SwitchType1[] = "FTNNo_AutoTemp_SwitchType1";
inline constexpr char FTNNo_AutoTemp_SwitchCloseType1[] = "FTNNo_AutoTemp_SwitchCloseType1";
// The same words as in the id before, in the other order: "CloseSwitch" here, "SwitchClose" there.
// They are distinct features and easily swapped by mistake.
inline constexpr char FTNNo_AutoTemp_CloseSwitchType1[] = "FTNNo_AutoTemp_CloseSwitchType1";
inline constexpr char FTNNo_AutoTemp_DelRetType1[] = "FTNNo_AutoTemp_DelRetType1";
inline constexpr char FTNNo_Down_LcdResources_Wait01_Type01[] = "FTNNo_Down_LcdResources_Wait01_Type01";
inline constexpr char FTNNo_Down_LcdResources__AfterStage01FinishCmd__Type01[] = "FTNNo_Down_LcdResources__AfterStage01FinishCmd__Type01";
inline constexpr char FTNNo_Down_LcdFirmware__AfterStage01FinishCmd__Type01[] = "FTNNo_Down_LcdFirmware__AfterStage01FinishCmd__Type01";
// A new id needs a text that no other constant has. Two constants with equal texts would compile,
// yet count as one feature, because checks compare the texts.
inline constexpr char FTNNo_LcdScreenRes_DownBeforeTipStyle__01_IsY[] = "FTNNo_LcdScreenRes_DownBeforeTipStyle__01_IsY";
