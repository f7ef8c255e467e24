# Starts the stand-in printer on 127.0.0.1 (tests/e2e/printer_listener.py on ports 515 and 9100),
# left running for the later steps (its process id in listener.pid), and asserts that both ports
# answer. Exits 1 when they do not.
#
#   start_listener.ps1 -Logs DIR [-Python PROGRAM]
param(
    [Parameter(Mandatory)] [string] $Logs,
    [string] $Python = 'python'
)
. (Join-Path $PSScriptRoot 'rows.ps1')
$step = 'listener'
$null = New-Item -ItemType Directory -Force -Path $Logs
$out = Join-Path $Logs 'listener.txt'
$listener = Join-Path $PSScriptRoot '../e2e/printer_listener.py'
# One string, quoted: Start-Process joins the list with blanks and the path may hold one.
$process = Start-Process -FilePath $Python -ArgumentList "`"$listener`" 515 9100" -RedirectStandardOutput $out `
    -RedirectStandardError (Join-Path $Logs 'listener-errors.txt') -PassThru
Set-Content -LiteralPath (Join-Path $Logs 'listener.pid') -Value $process.Id -Encoding utf8
foreach ($i in 1..100) {
    if ((Get-Content -LiteralPath $out -ErrorAction SilentlyContinue) -contains 'listening') { break }
    Start-Sleep -Milliseconds 200
}
# Another listener that holds a port serves as well; what counts is that both answer.
foreach ($port in 515, 9100) {
    $client = New-Object System.Net.Sockets.TcpClient
    try {
        $answered = $client.ConnectAsync('127.0.0.1', $port).Wait(5000) -and $client.Connected
    } catch {
        $answered = $false
    } finally {
        $client.Dispose()
    }
    Test-Row -Logs $Logs -Step $step -Name "127.0.0.1:$port answers" -Expected $true -Actual $answered
}
exit $(if ((Get-FailedRowCount $Logs $step) -eq 0) { 0 } else { 1 })
