// Feature catalogue: the feature table with each feature's model group, and the model groups without an id.
#include "printer/mdlGlobalFTN.h"

#include "printer/mdlConst_Ftn.h"
#include "printer/product_data.h"

namespace {

// Feature table. Order matters only for equal ids: a check stops at the first entry whose id text is
// equal. Every id appears once. A group is written out in full where the program builds it in; a group
// marked FromProductData comes from ProductData.ini (productDataModels says how many models it lists).
// The comment above each entry says what holds for the models of its group.
constexpr FeatureEntry kFeatureTable[] = {
    // Media, sensors, print head and cutter
    // ribbon (thermal transfer) row lblRibbon, cmbRibbon shown
    {.id = FTNNo_IsRibbon, .group = FromProductData, .productDataModels = 63},
    // the ribbon option list holds only the "on" entry
    {.id = FTNNo_IsRibbon_Cmb1, .group = ",KV2300L,FB-441q,"},
    // the printer has a screen: screen-file group grpDownScreenFile shown
    {.id = FTNNo_IsScreenFile, .group = FromProductData, .productDataModels = 38},
    // the clock button btnRTC is hidden
    {.id = FTNNo_HLCD, .group = FromProductData, .productDataModels = 25},
    // tear-off row (txtTearOff, lblZTearOff, Label1) hidden and not read
    {.id = FTNNo_TearOff_NotVisible, .group = ",KV2300L,FB-441q,"},
    // a paper-width row would be reported and validated; the group is empty, so the reading and writing of
    // all settings never act on it
    {.id = FTNNo_PaperWidth_1, .group = ","},
    // lengths are exchanged without unit conversion; the status query skips the five-byte status reading of
    // text-command printers
    {.id = FTNNo_ZdzccdType1, .group = ",qM3A,qM3N,qW3A,qW3N,"},
    // the maximum-length input txtMaxiMumLen is validated as a whole number
    {.id = FTNNo_ZdzccdfwType1, .group = ",qM3A,qM3N,qW3A,qW3N,"},
    // no heat adjustment: cmbHeatAdj and Label19 hidden, "heat_adj" neither read nor written
    {.id = FTNNo_HeatAdj_SupportStyle__02_IsN, .group = FromProductData, .productDataModels = 65},
    // reprint after error supported
    {.id = FTNNo_ReprintAfterError_SupportStyle__01_IsY, .group = FromProductData, .productDataModels = 32},
    // reprint after error not supported (tested first)
    {.id = FTNNo_ReprintAfterError_SupportStyle__02_IsN, .group = ",qR5Y,U570,"},
    // cut counter shown (txtCutTimes1, lblCutTimes) and read with the printer information
    {.id = FTNNo_CutTimes, .group = FromProductData, .productDataModels = 69},
    // buzzer volume ("buzzer") is read
    {.id = FTNNo_Wmqyl, .group = FromProductData, .productDataModels = 69},
    // buzzer volume can be set: cmbBuzzerVolume enabled and written
    {.id = FTNNo_Wmqyl_Set, .group = FromProductData, .productDataModels = 69},
    // validation: the gap paper sensor needs the transmissive sensor, the others the reflective one
    {.id = FTNNo_PaperSensor_Check1, .group = ",qM3A,qM3N,qW3A,qW3N,"},
    // paper-sensor list variant 1
    {.id = FTNNo_PaperSensor_Cmb1, .group = ",KV2300L,FB-441q,"},
    // paper-sensor list variant 2
    {.id = FTNNo_PaperSensor_Cmb2, .group = ","},
    // paper-sensor list variant 3
    {.id = FTNNo_PaperSensor_Cmb3, .group = ",qR5Y,U570,"},
    // the sensor list offers only the transmissive sensor
    {.id = FTNNo_SensorSelect_Type1, .group = ",KV2300L,FB-441q,"},
    // choosing a paper sensor does not change the sensor choice
    {.id = FTNNo_SensorSelect_PaperS_1, .group = ",KV2300L,FB-441q,qR5Y,U570,"},
    // the head-close action stays enabled whatever the paper sensor
    {.id = FTNNo_ZHeadClose_PaperS_1, .group = ",KV2300L,FB-441q,"},
    // the head-close action is enabled only with the continuous paper sensor
    {.id = FTNNo_ZHeadClose_PaperS_2_continuous_1, .group = ","},
    // the power-up action stays enabled whatever the paper sensor
    {.id = FTNNo_ZMediaPowerUp_PaperS_1, .group = ",KV2300L,FB-441q,"},
    // the power-up action is enabled only with the continuous paper sensor
    {.id = FTNNo_ZMediaPowerUp_PaperS_2_continuous_1, .group = ","},
    // the calibration action is not offered at power-up and is marked in the head-close list
    {.id = FTNNo_cmbZMediaPowerUp2_SupportStyle__02_IsN, .group = ",U570,"},
    // asked by the identity form for the model chosen there: its two self-test-page options (Ethernet and
    // serial information) take their second choice
    {.id = FTNNo_ZHeadClose, .group = FromProductData, .productDataModels = 43},

    // Print modes, emulation and speed
    // print-mode set 1 (three modes; one more with the roll cutter, one more for qH5L)
    {.id = FTNNo_BlType1, .group = FromProductData, .productDataModels = 57},
    // print-mode set 2 (two modes)
    {.id = FTNNo_BlType2, .group = ",qM3A,qM3N,qW3A,qW3N,KV2300L,FB-441q,"},
    // print-mode set 3 (four modes)
    {.id = FTNNo_BlType3, .group = ",qH5J,PX3191,NQ719 PLUS,Marden-J,YY732,"},
    // print-mode set 4 (three modes)
    {.id = FTNNo_BlType4, .group = ",qG5,"},
    // the print-mode set includes the roll cutter
    {.id = FTNNo_BlType__ContainsCutter_Roll, .group = FromProductData, .productDataModels = 42},
    // emulation list variant 1
    {.id = FTNNo_ZljType1, .group = ",qM3A,qM3N,qW3A,qW3N,"},
    // emulation list variant 2
    {.id = FTNNo_ZljType2, .group = ",KV2300L,FB-441q,"},
    // the default emulation list is not used
    {.id = FTNNo_ZljType_UseDefTypeIsN, .group = ",qR5Y,U570,"},
    // the emulation list gets an "AUTO" entry when it lacks one
    {.id = FTNNo_Zlj_Auto_GetAndSetIsY, .group = ",qR5Y,U570,"},
    // the emulation list gets a "TSPL" entry when it lacks one
    {.id = FTNNo_Zlj_Tspl_GetAndSetIsY, .group = FromProductData, .productDataModels = 53},
    // the same for "EPL"
    {.id = FTNNo_Zlj_Epl_GetAndSetIsY, .group = ","},
    // the same for "ZPL"
    {.id = FTNNo_Zlj_Zpl_GetAndSetIsY, .group = ",qR5Y,U570,"},
    // the same for "DPL"
    {.id = FTNNo_Zlj_Dpl_GetAndSetIsY, .group = ","},
    // automatic emulation detection supported: "AUTO" marked, system-parameter row shown
    {.id = FTNNo_ProtocolType_Auto_Support__01_IsY, .group = FromProductData, .productDataModels = 54},
    // the emulation name is exchanged as shown, without translating it to the printer's word
    {.id = FTNNo_Zlj_Show2Print_UseIsN, .group = FromProductData, .productDataModels = 20},
    // print speeds 2 to 8 at 203 dpi, 2 to 6 at 300 dpi
    {.id = FTNNo_SpeedType1, .group = ",qM3A,qM3N,qW3A,qW3N,"},
    // print speeds 2 to 8 at 203 dpi
    {.id = FTNNo_SpeedType2, .group = ",E9A3D6B0F2C85E17A4D9B3F6C0E28A5D_TORMEL,"},
    // print speeds 2 to 12 at every resolution
    {.id = FTNNo_PrintSpeed_WithNoDpi__AA_From0000To0012, .group = ",Z-7300,"},

    // Ports and interfaces
    // only the USB port type is offered
    {.id = FTNNo_PortType1, .group = ",qF3700L(5A8D2F6B0E3C9A1D7F4B2E8C6A0D3F9B),"},
    // no serial port: tabRS232 hidden, serial settings neither read nor written
    {.id = FTNNo_Port_ComType1__N,
     .group = ",qF3700L(5A8D2F6B0E3C9A1D7F4B2E8C6A0D3F9B),KV2300L,FB-441q,qR5Y,U570,"},
    // no Ethernet: tabNet hidden, not read or written
    {.id = FTNNo_Port_ETHType1__N, .group = ",qF3700L(5A8D2F6B0E3C9A1D7F4B2E8C6A0D3F9B),"},
    // no WLAN: tabWifi hidden, not read or written
    {.id = FTNNo_Port_WifiType1__N, .group = ",qF3700L(5A8D2F6B0E3C9A1D7F4B2E8C6A0D3F9B),KV2300L,FB-441q,"},
    // serial rows for data bits, parity, flow control and stop bits shown; data bits written
    {.id = FTNNo_DataBits, .group = FromProductData, .productDataModels = 65},
    // the flow-control list holds "RTS/CTS", "XON/XOFF" and "NONE" (else the first two)
    {.id = FTNNo_FlowControl_ValuesType1,
     .group = ",qH5L,Marden,qH5N,qG5,Hestor,Z-7400,qH5K,qH8N,qH8L,Fleto,BZ-5300,D76,G7q,Fenu,RK67,"},
    // Ethernet on/off setting offered (factory)
    {.id = FTNNo_eth_Switch_1,
     .group = ",qH5J,qM3A,qM3N,qW3A,qW3N,qR5Y,U570,PX3191,NQ719 PLUS,Marden-J,YY732,"},
    // the Ethernet switch uses the word "eth_switch" instead of "ethernet_switch"
    {.id = FTNNo_eth_Switch_CmdType2, .group = ",qM3A,qM3N,qW3A,qW3N,"},
    // validation refuses switching both Ethernet and WLAN on
    {.id = FTNNo_NetOrWifiSwitchOn__Type1, .group = ",qH5J,PX3191,NQ719 PLUS,Marden-J,YY732,"},
    // WLAN on/off setting offered (factory)
    {.id = FTNNo_wlan_Switch_1,
     .group = ",qH5J,qM3A,qM3N,qW3A,qW3N,qR5Y,U570,PX3191,NQ719 PLUS,Marden-J,YY732,"},
    // WLAN setting whether a password is required: shown, read, written and validated
    {.id = FTNNo_wlan_key_require_1, .group = ",qH5J,qR5Y,U570,PX3191,NQ719 PLUS,Marden-J,YY732,"},
    // the WLAN name is exchanged URL-encoded in UTF-8; its input accepts the keys that the WLAN password
    // input accepts
    {.id = FTNNo_wlan_WifiNameCode_1, .group = FromProductData, .productDataModels = 43},
    // the WLAN name is exchanged as raw bytes ("wlan_ssid"); its input accepts every key (tested before
    // variant 1)
    {.id = FTNNo_wlan_WifiNameCode_2, .group = FromProductData, .productDataModels = 40},
    // the WLAN MAC address ("wlan_mac") is not read
    {.id = FTNNo_WifiMacAddr_SupportStyle__02_IsN, .group = ",U570,"},
    // Bluetooth page tabBT shown
    {.id = FTNNo_Bluetooth_0_tabBT, .group = FromProductData, .productDataModels = 62},
    // Bluetooth on/off setting offered (factory)
    {.id = FTNNo_Bluetooth_0_Switch_1, .group = FromProductData, .productDataModels = 21},
    // Bluetooth name read and written
    {.id = FTNNo_Bluetooth_0_Name, .group = FromProductData, .productDataModels = 64},
    // the Bluetooth name is exchanged URL-encoded in UTF-8
    {.id = FTNNo_Bluetooth_0_NameCode1, .group = ","},
    // the Bluetooth name is exchanged as raw bytes
    {.id = FTNNo_Bluetooth_0_NameCode2, .group = FromProductData, .productDataModels = 35},
    // Bluetooth password read, written and validated
    {.id = FTNNo_Bluetooth_0_Pwd, .group = FromProductData, .productDataModels = 64},
    // Bluetooth MAC address read
    {.id = FTNNo_Bluetooth_0_Mac, .group = FromProductData, .productDataModels = 64},
    // simple pairing row of tabBT enabled, read and written
    {.id = FTNNo_BtSimplePairing_SupportStyle__01_IsY, .group = ",qR5Y,U570,"},
    // Bluetooth parameter dialog: simple pairing row
    {.id = FTNNo_Bluetooth_0_SimplePairing, .group = ",qM3A,qM3N,qW3A,qW3N,"},
    // the same dialog: multi-connection row
    {.id = FTNNo_Bluetooth_0_MultiConn, .group = ",qM3A,qM3N,qW3A,qW3N,"},
    // the same dialog: random-address row
    {.id = FTNNo_Bluetooth_0_Randomaddr, .group = ",qM3A,qM3N,qW3A,qW3N,"},
    // the same dialog: service-mask row
    {.id = FTNNo_Bluetooth_0_Svcmask, .group = ",qM3A,qM3N,qW3A,qW3N,"},
    // the same dialog: version row
    {.id = FTNNo_Bluetooth_0_Version, .group = ",qM3A,qM3N,qW3A,qW3N,"},
    // the same dialog: button that enters the Bluetooth update mode
    {.id = FTNNo_Bluetooth_0_EnterOta, .group = ",qM3A,qM3N,qW3A,qW3N,"},
    // the same dialog: button that resets the Bluetooth parameters
    {.id = FTNNo_Bluetooth_0_ParaReset, .group = ",qM3A,qM3N,qW3A,qW3N,"},
    // advanced-settings dialog: Bluetooth function button
    {.id = FTNNo_Bluetooth_0_SetBTFun, .group = ",qM3A,qM3N,qW3A,qW3N,"},

    // Pages, buttons and menus of the main window
    // second settings page tabComSet2 shown
    {.id = FTNNo_tabComSet2_0, .group = ","},
    // DPL page tabDPL hidden
    {.id = FTNNo_tabDPL_0__N, .group = ",qH5J,KV2300L,FB-441q,qR5Y,U570,PX3191,NQ719 PLUS,Marden-J,YY732,"},
    // intelligent-variable page tabIntelligentVar shown
    {.id = FTNNo_IntelligentVar_Tab, .group = FromProductData, .productDataModels = 18},
    // RFID test page tabRfidTest shown
    {.id = FTNNo_RfidTest_SupportStyle__01_IsY, .group = ",qR5K,FD41,"},
    // advanced-settings button shown (factory)
    {.id = FTNNo_AdvancedSettings_0, .group = ",qM3A,qM3N,qW3A,qW3N,"},
    // "+" button btnMore shown outside factory mode
    {.id = FTNNo_btnMore_0, .group = ","},
    // menu items for the paper-roll key and the ribbon key downloads shown
    {.id = FTNNo_mitemDownPaperRollKey, .group = ",KV2300L,FB-441q,"},
    // environment-variable group grpDownloadEnvVar shown
    {.id = FTNNo_DownloadEnvVar_0, .group = ",qM3A,qM3N,qW3A,qW3N,"},
    // cutter test button shown
    {.id = FTNNo_CutTest, .group = FromProductData, .productDataModels = 68},
    // buzzer test button shown
    {.id = FTNNo_BuzzerTest, .group = FromProductData, .productDataModels = 68},
    // sensor waveform print button hidden
    {.id = FTNNo_N_PrintTestPage, .group = ",KV2300L,FB-441q,DYY-11VK,DYY-11VKC,"},
    // black-mark learning button hidden
    {.id = FTNNo_N_BlackStudy, .group = ",KV2300L,FB-441q,DYY-11VK,DYY-11VKC,"},
    // black-mark learning button shown
    {.id = FTNNo_Y_BlackStudy, .group = FromProductData, .productDataModels = 39},
    // label learning button hidden
    {.id = FTNNo_N_LabelStudy, .group = ",KV2300L,FB-441q,DYY-11VK,DYY-11VKC,"},
    // label learning button shown
    {.id = FTNNo_Y_LabelStudy, .group = FromProductData, .productDataModels = 39},
    // learning with paper button shown
    {.id = FTNNo_HavePaperAutoLearn_SupportStyle__01_IsY, .group = FromProductData, .productDataModels = 39},
    // learning without paper button shown
    {.id = FTNNo_NoPaperAutoLearn_SupportStyle__01_IsY, .group = FromProductData, .productDataModels = 39},
    // display-language button shown in the test grid
    {.id = FTNNo_btnDisplayLang, .group = ",qM5N,qW5N,qR5L,qR5N,qR5K,Z-6500,Corvane Pro,Telis Pro,FD41,"},

    // Reading and writing parameters, identity and clock
    // ZPL page hidden, neither read nor written
    {.id = FTNNo_GetParaOfZpl_SupportStyle__02_IsN, .group = ",qR5Y,U570,"},
    // DPL settings neither read nor written
    {.id = FTNNo_GetParaDpl_SupportStyle__02_IsN, .group = ",qR5Y,U570,"},
    // serial settings not read
    {.id = FTNNo_GetPara_Comm_SupportStyle__02_IsN, .group = ",qR5Y,U570,"},
    // "unlock_para" is sent before numbered writes also on text-command printers
    {.id = FTNNo_DO_unlock_para__01_IsY, .group = ",qR5Y,U570,"},
    // "save_param_zone" is sent after the writes also on text-command printers
    {.id = FTNNo_DO_DO_save_param_zone__01_IsY, .group = ",qR5Y,U570,"},
    // pending input is drained after the parameters are saved
    {.id = FTNNo_CleanBufWhenSaveParaFinishStyle__01_IsY, .group = ",qR5Y,U570,"},
    // the success message after writing all settings has only its first line
    {.id = FTNNo_SetSuccTipType1, .group = FromProductData, .productDataModels = 37},
    // the DPL control-codes list offers the custom value "4"
    {.id = FTNNo_DplControlCodes_ValueSome__01_custom_IsY, .group = FromProductData, .productDataModels = 44},
    // DPL user code SOH ("soh_code") row read and written
    {.id = FTNNo_DplUserCodeSoh_GetAndSetStyle__01_RIsY_WIsY,
     .group = FromProductData,
     .productDataModels = 44},
    // DPL user code STX ("stx_code") row read and written
    {.id = FTNNo_DplUserCodeStx_GetAndSetStyle__01_RIsY_WIsY,
     .group = FromProductData,
     .productDataModels = 44},
    // DPL user code CR ("cr_code") row read and written
    {.id = FTNNo_DplUserCodeCr_GetAndSetStyle__01_RIsY_WIsY,
     .group = FromProductData,
     .productDataModels = 44},
    // DPL user code count-by ("cntby_code") row read and written
    {.id = FTNNo_DplUserCodeCntby_GetAndSetStyle__01_RIsY_WIsY,
     .group = FromProductData,
     .productDataModels = 44},
    // identity form: the printer-name row shown, read and written
    {.id = FTNNo_PrtModel_0, .group = FromProductData, .productDataModels = 61},
    // identity form: its second model choice starts empty
    {.id = FTNNo_PrtModelB_0_SupportStyle__01_IsN, .group = ",qR5Y,U570,"},
    // identity form: the self-test-page Ethernet option is disabled and not read, and not written on text-
    // command printers
    {.id = FTNNo_SW_Eth_SupportStyle__01_IsN, .group = ",qR5Y,U570,"},
    // identity form: the self-test-page serial option is disabled, not read and not written
    {.id = FTNNo_SW_Com_SupportStyle__01_IsN, .group = ",qR5Y,U570,"},
    // the clock dialog sets the printer clock
    {.id = FTNNo_Rtc_SetIsY, .group = FromProductData, .productDataModels = 33},

    // Downloads and files on the printer
    // the font storage list holds only one entry
    {.id = FTNNo_DownloadFonts_0_RE1, .group = ",qM3A,qM3N,qW3A,qW3N,qR5Y,U570,"},
    // font test print: the font line names the font with drive and prefix
    {.id = FTNNo_DownloadFonts_0_PrtTestTxt1, .group = ","},
    // font test print: the font line names the font with the drive (tested after variant 1)
    {.id = FTNNo_DownloadFonts_0_PrtTestTxt2, .group = FromProductData, .productDataModels = 39},
    // font test print uses "^CI14" instead of "^CI28"; the character-set row selects the double-byte entry
    {.id = FTNNo_DownloadFonts_0_PrtTestTxtCi1, .group = FromProductData, .productDataModels = 39},
    // firmware update by the DFU procedure
    {.id = FTNNo_DownloadDFUType1, .group = ",qM3A,qM3N,qW3A,qW3N,qR5Y,U570,"},
    // firmware update by the OTA frame TfraDownFirmware
    {.id = FTNNo_DownloadDFU_Ota, .group = ",qH5J,KV2300L,FB-441q,PX3191,NQ719 PLUS,Marden-J,YY732,"},
    // font-library download offered
    {.id = FTNNo_DownloadFontLib_0, .group = FromProductData, .productDataModels = 13},
    // font library sent by procedure 1
    {.id = FTNNo_DownloadFontLib_0_Type1, .group = ",qM3A,qM3N,qW3A,qW3N,"},
    // font library sent by procedure 2 (command library)
    {.id = FTNNo_DownloadFontLib_0_Type2,
     .group = ",KV2300L,FB-441q,qR5Y,U570,qH5J,PX3191,NQ719 PLUS,Marden-J,YY732,"},
    // font-library file choice with filter variant 1 (below)
    {.id = FTNNo_DownloadFontLib_0_Filter1, .group = ",qM3A,qM3N,qW3A,qW3N,"},
    // font-library file choice with filter variant 2 (below)
    {.id = FTNNo_DownloadFontLib_0_Filter2,
     .group = ",qH5J,KV2300L,FB-441q,PX3191,NQ719 PLUS,Marden-J,YY732,"},
    // font-library procedure 1 waits after writing packet data for the listed models; the transfer reads this
    // group directly
    {.id = FTNNo_DownFontLib__PacketData_Write_After_SleepTime__Time15, .group = ",KV2300L,FB-441q,"},
    // no storage query
    {.id = FTNNo_GetSpace_SupportStyle__02_IsN, .group = ","},
    // downloaded file names are not combined with the command-language word
    {.id = FTNNo_Tmp_FileNameWithPPLStyle__01_IsN, .group = ",qR5Y,U570,"},
    // listed file names are taken as they are
    {.id = FTNNo_Tmp_Find_FileNameWithPPLStyle__01_IsN, .group = ",qR5Y,U570,"},
    // after deleting a template one more wait of 1000 ms and one more read of the reply
    {.id = FTNNo_Tmp_DelCur_PrtResStyle__01_IsN, .group = ",qR5Y,U570,DYY-11VK,DYY-11VKC,"},
    // pending input is drained after a file download
    {.id = FTNNo_Tmp_Down_CleanBufWhenFinishStyle__01_IsY, .group = ",qR5Y,U570,"},
    // no automatic templates: file-type list without it, its buttons disabled
    {.id = FTNNo_Tmp_AutoTmp_SupportStyle__02_IsN, .group = ",qR5Y,U570,"},
    // the automatic-template query returns several names separated by commas
    {.id = FTNNo_Tmp_AutoTmp_Find_ValueMultiStyle__01_Multi, .group = ",qR5Y,U570,"},
    // after deleting an automatic template one more wait of 1000 ms and one more read
    {.id = FTNNo_Tmp_AutoTmp_DelCur_PrtResStyle__01_IsN, .group = ",qR5Y,U570,"},
    // automatic-template frame: file filter variant (below)
    {.id = FTNNo_AutoTemp_Filter1, .group = ",KB-W400,"},
    // automatic-template frame: the switch state is not read ("autoform_switch")
    {.id = FTNNo_AutoTemp_Switch1, .group = ",KB-W400,"},
    // automatic-template frame: a downloaded template keeps its file name (no command-language word is put
    // before its extension)
    {.id = FTNNo_AutoTemp_FileNType1, .group = ",KB-W400,"},
    // automatic-template frame: a name already on the printer is refused before a download, and the start
    // answer "OK" is awaited up to 5000 ms
    {.id = FTNNo_AutoTemp_DownRetOk1, .group = ",KB-W400,"},
    // automatic-template frame: the downloaded name is added to the list after success
    {.id = FTNNo_AutoTemp_DownOkSearch1, .group = ",KB-W400,"},
    // automatic-template frame: the list reply is split at commas into several names
    {.id = FTNNo_AutoTemp_GetType1, .group = ",KB-W400,"},
    // automatic-template frame: switching on sends the selected name by setval "autoform_switch" and waits
    // for "OK"
    {.id = FTNNo_AutoTemp_SwitchType1, .group = ",KB-W400,"},
    // automatic-template frame: switching on leaves the switch button's caption unchanged
    {.id = FTNNo_AutoTemp_SwitchCloseType1, .group = ",KB-W400,"},
    // automatic-template frame: close-switch button btnCloseSwitchAutoform shown
    {.id = FTNNo_AutoTemp_CloseSwitchType1, .group = ",KB-W400,"},
    // automatic-template frame: a delete waits up to 2000 ms for a reply that starts with "OK"
    {.id = FTNNo_AutoTemp_DelRetType1, .group = ",KB-W400,"},
    // screen-resource download: a 50 ms pause after each packet over USB, and the long wait for the printer
    // after the transfer
    {.id = FTNNo_Down_LcdResources_Wait01_Type01, .group = FromProductData, .productDataModels = 20},
    // the screen-resource download of text-command printers ends after the data, without its closing command
    {.id = FTNNo_Down_LcdResources__AfterStage01FinishCmd__Type01, .group = ",qM3A,qM3N,qW3A,qW3N,"},
    // the same for the screen-firmware download
    {.id = FTNNo_Down_LcdFirmware__AfterStage01FinishCmd__Type01, .group = ",qM3A,qM3N,qW3A,qW3N,"},
    // an information box (language key "Lang_All_00210249_11") is shown before a screen-resource download
    {.id = FTNNo_LcdScreenRes_DownBeforeTipStyle__01_IsY, .group = FromProductData, .productDataModels = 16},
};

QString group(const char* text)
{
    return QString::fromLatin1(text);
}

}  // namespace

std::span<const FeatureEntry> FeatureCatalogue()
{
    return kFeatureTable;
}

const FeatureEntry* FindFeature(const QString& id)
{
    for (const FeatureEntry& entry : kFeatureTable) {
        if (id == QLatin1StringView(entry.id))
            return &entry;
    }
    return nullptr;
}

QString FeatureModelGroup(const FeatureEntry& entry)
{
    if (entry.group != FromProductData)
        return group(entry.group);
    return ProductDataFeatureGroup(QString::fromLatin1(entry.id));
}

QString ModelsSpeedTo5At203()
{
    return group(",qM5C,E9A3D6B0F2C85E17A4D9B3F6C0E28A5D_TORMEL,qW5C,qR5C,U540K,qR5L,"
                 "7E2B5D8F0A1C4E6B9D3F5A7C0E2B4D6F_qR5L,qF3700L(5A8D2F6B0E3C9A1D7F4B2E8C6A0D3F9B),Quillo,D60,"
                 "DX530C,DX510C,DX520C,qR355,");
}

QString ModelsSpeedTo6At203()
{
    return group(",qH5J,KV2300L,FB-441q,qR5Y,U570,PX3191,NQ719 PLUS,Marden-J,YY732,");
}

QString ModelsSpeedTo7At203()
{
    return group(",qH8L,");
}

QString ModelsSpeedTo8At203()
{
    return group(
        ",qM3A,qM3N,qW3A,qW3N,qM5N,qW5N,B4F1C7E2A9D05B38E6C1F4A7D2B90E5C_Dorva,qR5A,VYN CY59 USE,"
        "3C5E0A7B19D24F6E8A0C2B4D6F8E1A3C_Ostel,qR5N,VYN CY59 LCD USE,qR5K,OMBREL RD3592,qH5L,Marden,"
        "qH8L,OMBREL RD3572(D0E7A4C1B8F52E9D6A3C0F7B4E1D8A5C),KB-W400,Hestor,qMN-519,Z-6500,RD53V,FD41,"
        "DYY-11VK,DYY-11VKC,DX530A,RK67,Corvane,Telis,Corvane Pro,Telis Pro,");
}

QString ShownModelsSpeedTo8At203()
{
    return group(",");
}

QString ModelsSpeedTo12At203()
{
    return group(",qH5N,qH8N,G7q,Fenu,qH8L,");
}

QString ModelsSpeedTo14At203()
{
    return group(",qH5N,qG5,qH8N,Z-7400,qH5K,qH8L,Fleto,BZ-5300,D76,RK67,");
}

QString ModelsSpeedTo5At300()
{
    return group(",qH8L,");
}

QString ModelsSpeedTo6At300()
{
    return group(",qM3A,qM3N,qW3A,qW3N,qM5N,qW5N,B4F1C7E2A9D05B38E6C1F4A7D2B90E5C_Dorva,qR5A,VYN CY59 USE,"
                 "3C5E0A7B19D24F6E8A0C2B4D6F8E1A3C_Ostel,qR5N,VYN CY59 LCD USE,qR5K,qH5J,qH5L,Marden,qH8L,"
                 "KV2300L,FB-441q,OMBREL RD3572(D0E7A4C1B8F52E9D6A3C0F7B4E1D8A5C),KB-W400,Hestor,qMN-519,"
                 "Z-6500,RD53V,PX3191,NQ719 PLUS,Marden-J,FD41,DYY-11VK,DYY-11VKC,DX530A,YY732,Corvane,Telis,"
                 "Corvane Pro,Telis Pro,");
}

QString ShownModelsSpeedTo6At300()
{
    return group(",");
}

QString ModelsSpeedTo8At300()
{
    return group(",qH5N,Z-7400,RK67,qH8L,Fleto,BZ-5300,D76,Y543,Fenu,");
}

QString ModelsSpeedTo10At300()
{
    return group(",qH8N,G7q,qH5K,");
}

QString ModelsSpeedTo12At300()
{
    return group(",qG5,");
}

QString ModelsSpeedTo6At600()
{
    return group(",qG5,");
}

QString ModelsHidingTabOtherA()
{
    return group(",DYY-11VK,DYY-11VKC,");
}

QString ModelsHidingDpiRow()
{
    return group(",qR5Y,U570,");
}

QString ModelsWithCodepageRow()
{
    return group(",qR5Y,U570,");
}

QString FtnList_PrintSpeed_WithNoDpi__AA_From0000To0012()
{
    const FeatureEntry* entry =
        FindFeature(QString::fromLatin1(FTNNo_PrintSpeed_WithNoDpi__AA_From0000To0012));
    return entry ? FeatureModelGroup(*entry) : group(",");
}

QString FtnList_DownFontLib__PacketData_Write_After_SleepTime__Time15()
{
    const FeatureEntry* entry =
        FindFeature(QString::fromLatin1(FTNNo_DownFontLib__PacketData_Write_After_SleepTime__Time15));
    return entry ? FeatureModelGroup(*entry) : group(",");
}

QString IdentityFormModelList()
{
    return ProductDataIdentityFormModelList();
}
